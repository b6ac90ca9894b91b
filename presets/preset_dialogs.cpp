// User preset dialogs: the four buttons' questions, answers and messages.
#include "presets/preset_dialogs.h"

#include "plugin/channels.h"
#include "plugin/globals.h"
#include "presets/preset_folder.h"
#include "presets/preset_names.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace tavencam {

namespace {

bool in_list(int index) {
    return index >= 0 && index < user_preset_count();
}

bool message_service_ready(const MotionInstance *inst) {
    return inst != nullptr && host_globals.messages != nullptr;
}

/// Rename and Delete act on the selected preset: with the message service and an
/// instance, true when a preset is selected, else says "No preset selected." and false.
bool preset_selected_or_said(const MotionInstance *inst) {
    if (!message_service_ready(inst)) return false;
    if (in_list(inst->user_preset_index)) return true;
    host_globals.messages->info(preset_text::kNoneSelected, nullptr);
    return false;
}

/// Room for a name of kPresetPathMax characters with every one of them escaped.
constexpr int kEscapedNameSize = 4 * kPresetPathMax + 1;

/// Copies a prompt's answer, which lives only until the next message call, into `name`
/// (kPresetPathMax + 1 bytes). False when it does not fit: a cut name would be another.
bool keep_answer(char *name, const char *answer) {
    const int n = std::snprintf(name, kPresetPathMax + 1, "%s", answer);
    return n >= 0 && n <= kPresetPathMax;
}

/// The second line of a Save or Rename refused for its name, formatted into `out`; null
/// when the name passes the rules (a failure then lies with the file system).
const char *name_refusal(PresetNameProblem problem, char *out, std::size_t size) {
    switch (problem) {
    case PresetNameProblem::None:
    case PresetNameProblem::Empty:
        return nullptr;
    case PresetNameProblem::NotPlain:
        return preset_text::kNameNotPlain;
    case PresetNameProblem::Control:
        return preset_text::kNameControl;
    case PresetNameProblem::TooLong:
        std::snprintf(out, size, preset_text::kNameTooLongFormat,
                      preset_name_length_max(std::strlen(preset_folder())));
        return out;
    }
    return nullptr;
}

/// Checks a prompt's answer as Save and Rename both do: on success it is kept in `name`
/// (kPresetPathMax + 1 bytes) and null is returned, else the reason to show.
const char *refuse_answer(const char *answer, char *name, char *reason, std::size_t size) {
    if (!keep_answer(name, answer)) return name_refusal(PresetNameProblem::TooLong, reason, size);
    return name_refusal(check_preset_name(name, std::strlen(preset_folder())), reason, size);
}

} // namespace

bool user_preset_save_clicked(MotionInstance *inst) {
    if (!message_service_ready(inst)) return false;
    LWMessageFuncs *msg = host_globals.messages;
    pull_param_channels(*inst); // animated settings are saved with their time-0 values
    const char *answer = msg->askText("Save Preset", "Preset name:", "MyPreset");
    if (answer == nullptr || answer[0] == '\0') return false;
    char name[kPresetPathMax + 1];
    char reason[128];
    if (const char *refused = refuse_answer(answer, name, reason, sizeof reason)) {
        msg->info(preset_text::kSaveFailed, refused);
        return false;
    }
    if (save_user_preset(*inst, name)) {
        rescan_user_presets();
        char shown[kEscapedNameSize];
        escape_for_message(name, shown, sizeof shown);
        msg->info(preset_text::kSaved, shown);
    } else {
        msg->info(preset_text::kSaveFailed, nullptr);
    }
    return false;
}

bool user_preset_load_clicked(MotionInstance *inst) {
    if (inst == nullptr || !in_list(inst->user_preset_index)) return false;
    char refusal[400];
    if (!load_user_preset(*inst, inst->user_preset_index, refusal, sizeof refusal) &&
        host_globals.messages != nullptr)
        host_globals.messages->error(preset_text::kValueRefused, refusal);
    clear_spring_state(inst->state);
    ensure_param_channels(*inst);
    push_param_channels(*inst);
    if (inst->inst_update != nullptr) inst->inst_update(LWITEMMOTION_HCLASS, inst);
    return true;
}

bool user_preset_rename_clicked(MotionInstance *inst) {
    if (!preset_selected_or_said(inst)) return false;
    LWMessageFuncs *msg = host_globals.messages;
    char current[kEscapedNameSize];
    escape_for_message(user_preset_name(inst->user_preset_index), current, sizeof current);
    const char *answer = msg->askText("Rename Preset", "New name:", current);
    if (answer == nullptr || answer[0] == '\0') return false;
    char name[kPresetPathMax + 1];
    char reason[128];
    if (const char *refused = refuse_answer(answer, name, reason, sizeof reason)) {
        msg->info(preset_text::kRenameFailed, refused);
        return false;
    }
    if (!rename_user_preset(inst->user_preset_index, name)) {
        msg->info(preset_text::kRenameFailed, nullptr);
        return false;
    }
    if (inst->user_preset_index >= user_preset_count()) inst->user_preset_index = 0;
    return true;
}

bool user_preset_delete_clicked(MotionInstance *inst) {
    if (!preset_selected_or_said(inst)) return false;
    LWMessageFuncs *msg = host_globals.messages;
    // The question holds at most 299 characters: the name is cut to what fits around it.
    constexpr const char *kQuestion = "Delete preset \"%s\"?";
    char shown[300 - (std::char_traits<char>::length(kQuestion) - 2)];
    escape_for_message(user_preset_name(inst->user_preset_index), shown, sizeof shown);
    char question[300];
    std::snprintf(question, sizeof question, kQuestion, shown);
    if (msg->yesNo("Delete Preset", question, nullptr) == 0) return false;
    if (!delete_user_preset(inst->user_preset_index)) {
        msg->info(preset_text::kDeleteFailed, nullptr);
        return false;
    }
    if (inst->user_preset_index >= user_preset_count()) inst->user_preset_index = 0;
    return true;
}

} // namespace tavencam
