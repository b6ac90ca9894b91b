/// The message service "Info Messages 3": notes, errors, warnings and questions.
///
/// Every message is recorded (kind, title, lines, the answer given) for tests and for
/// the command line. A question takes the first answer from the queue of scripted
/// answers; with none queued and a terminal on standard input it asks the user there
/// (yes/no, a line of text); otherwise it answers no (or cancel: null text). Notes are
/// printed to standard error unless the service is told to stay quiet.
#ifndef TAVENCAM_HOST_MESSAGES_H
#define TAVENCAM_HOST_MESSAGES_H

#include "sdk/lwhost.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tavencam::host {

enum class MessageKind { Info, Error, Warning, OkCancel, YesNo, YesNoCancel, AskText };

/// Name of a kind in lower case ("info", "yes-no", "ask-text", ...).
const char *message_kind_name(MessageKind kind);

struct MessageRecord {
    MessageKind kind = MessageKind::Info;
    std::string title;       ///< empty for info, error and warning
    std::string line1;       ///< askText: the prompt
    std::string line2;       ///< askText: the initial text; empty when the module passed null
    int answer = 0;          ///< the choice returned by a question (0 for notes)
    bool text_given = false; ///< askText: whether text (rather than null) was returned
    std::string text;        ///< askText: the returned text
};

/// A scripted answer: a choice for okCancel, yesNo and yesNoCan (1 yes/ok, 0 no/cancel,
/// 2 cancel for yesNoCan), or a text for askText (none = the user cancels).
struct ScriptedAnswer {
    int choice = 0;
    std::optional<std::string> text;
};

class MessageService {
public:
    MessageService();
    MessageService(const MessageService &) = delete;
    MessageService &operator=(const MessageService &) = delete;

    /// The record handed out as "Info Messages 3".
    LWMessageFuncs *funcs() { return &funcs_; }

    /// Queues answers; questions take them in order.
    void answer_yes() { script_.push_back(ScriptedAnswer{1, std::nullopt}); }
    void answer_no() { script_.push_back(ScriptedAnswer{0, std::nullopt}); }
    void answer_choice(int choice) { script_.push_back(ScriptedAnswer{choice, std::nullopt}); }
    void answer_text(std::string text) { script_.push_back(ScriptedAnswer{1, std::move(text)}); }
    void answer_cancel_text() { script_.push_back(ScriptedAnswer{0, std::nullopt}); }
    std::size_t scripted_left() const { return script_.size(); }
    void clear_script() { script_.clear(); }

    /// Whether an unscripted question may ask on the terminal (default: when stdin is one).
    void set_interactive(bool on) { interactive_ = on; }
    /// Whether notes go to standard error as well (default: yes).
    void set_quiet(bool quiet) { quiet_ = quiet; }

    const std::vector<MessageRecord> &shown() const { return shown_; }
    void clear_shown() { shown_.clear(); }

    // Service entries (the record's functions forward here).
    void note(MessageKind kind, const char *line1, const char *line2);
    int question(MessageKind kind, const char *title, const char *line1, const char *line2);
    const char *ask_text(const char *title, const char *prompt, const char *initial);

private:
    int ask_terminal(MessageKind kind, const MessageRecord &record);

    static LWMessageFuncs funcs_; ///< process-wide, like every service record
    std::deque<ScriptedAnswer> script_;
    std::vector<MessageRecord> shown_;
    std::string text_answer_; ///< storage of the last askText result
    bool interactive_;
    bool quiet_ = false;
};

} // namespace tavencam::host

#endif
