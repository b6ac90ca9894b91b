// The message service: recorded notes and scripted or interactive questions.
#include "host/messages.h"

#include "host/host.h"
#include "host/platform.h"

#include <cstdio>
#include <iostream>

namespace tavencam::host {

namespace {

// Finds the service through the current host at every call, because the plain functions in the
// record take no context argument. A host must therefore be current whenever a module calls one of
// them.
MessageService &service() {
    return Host::current()->messages();
}

void m_info(const char *a, const char *b) {
    service().note(MessageKind::Info, a, b);
}
void m_error(const char *a, const char *b) {
    service().note(MessageKind::Error, a, b);
}
void m_warning(const char *a, const char *b) {
    service().note(MessageKind::Warning, a, b);
}
int m_ok_cancel(const char *t, const char *a, const char *b) {
    return service().question(MessageKind::OkCancel, t, a, b);
}
int m_yes_no(const char *t, const char *a, const char *b) {
    return service().question(MessageKind::YesNo, t, a, b);
}
int m_yes_no_cancel(const char *t, const char *a, const char *b) {
    return service().question(MessageKind::YesNoCancel, t, a, b);
}
const char *m_ask_text(const char *t, const char *p, const char *i) {
    return service().ask_text(t, p, i);
}

// Building a std::string from a null pointer is undefined, so null becomes empty text here. In a
// record, a null line and an empty line thus look the same.
std::string text_of(const char *s) {
    return s != nullptr ? s : "";
}

// Copies the caller's strings, so the record stays valid after the module frees or reuses its
// buffers. The answer fields keep their defaults until the caller fills them in.
MessageRecord make_record(MessageKind kind, const char *title, const char *line1,
                          const char *line2) {
    MessageRecord record;
    record.kind = kind;
    record.title = text_of(title);
    record.line1 = text_of(line1);
    record.line2 = text_of(line2);
    return record;
}

} // namespace

const char *message_kind_name(MessageKind kind) {
    switch (kind) {
    case MessageKind::Info:
        return "info";
    case MessageKind::Error:
        return "error";
    case MessageKind::Warning:
        return "warning";
    case MessageKind::OkCancel:
        return "ok-cancel";
    case MessageKind::YesNo:
        return "yes-no";
    case MessageKind::YesNoCancel:
        return "yes-no-cancel";
    case MessageKind::AskText:
        return "ask-text";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "unknown";
}

LWMessageFuncs MessageService::funcs_{};

// The function table is static, so every construction stores the same pointers into the one shared
// table. Which service a call reaches is settled by the current host, not by the object built
// last.
MessageService::MessageService() : interactive_(platform::stdin_is_terminal()) {
    funcs_.info = m_info;
    funcs_.error = m_error;
    funcs_.warning = m_warning;
    funcs_.okCancel = m_ok_cancel;
    funcs_.yesNo = m_yes_no;
    funcs_.yesNoCan = m_yes_no_cancel;
    funcs_.askText = m_ask_text;
}

// Being quiet suppresses only the printing; the note is recorded either way. Notes have no title,
// so null is passed for it.
void MessageService::note(MessageKind kind, const char *line1, const char *line2) {
    MessageRecord record = make_record(kind, nullptr, line1, line2);
    if (!quiet_) {
        std::cerr << message_kind_name(kind) << ": " << record.line1;
        if (!record.line2.empty()) std::cerr << " " << record.line2;
        std::cerr << "\n";
    }
    // Moving comes last because the printing above still reads the record's lines.
    shown_.push_back(std::move(record));
}

int MessageService::question(MessageKind kind, const char *title, const char *line1,
                             const char *line2) {
    MessageRecord record = make_record(kind, title, line1, line2);
    // Queued answers come before the terminal, so a scripted run does not wait for input even when
    // interactive. With neither source, the record's default answer 0 stands.
    if (!script_.empty()) {
        // Only the choice counts here. An entry queued by answer_text carries choice 1, so it
        // answers a question with yes or ok.
        record.answer = script_.front().choice;
        script_.pop_front();
    } else if (interactive_) {
        record.answer = ask_terminal(kind, record);
    }
    shown_.push_back(record);
    return record.answer;
}

// Decides by the first character of the reply, in either case. The reply "Cancel" gives 2 for
// yes/no/cancel but 0 for ok/cancel, where 0 already means cancel.
int MessageService::ask_terminal(MessageKind kind, const MessageRecord &record) {
    const char *choices = kind == MessageKind::OkCancel      ? "[o]k/[c]ancel"
                          : kind == MessageKind::YesNoCancel ? "[y]es/[n]o/[c]ancel"
                                                             : "[y]es/[n]o";
    std::cout << record.title << ": " << record.line1;
    if (!record.line2.empty()) std::cout << " " << record.line2;
    // The prompt ends without a newline, so it is flushed to be visible before the read blocks.
    std::cout << " " << choices << " " << std::flush;
    std::string reply;
    // End of input and an empty line both count as no or cancel. The test also guarantees that
    // reply[0] below is a real character.
    if (!std::getline(std::cin, reply) || reply.empty()) return 0;
    const char c = reply[0];
    if (kind == MessageKind::OkCancel) return c == 'o' || c == 'O' ? 1 : 0;
    if (c == 'y' || c == 'Y') return 1;
    if (kind == MessageKind::YesNoCancel && (c == 'c' || c == 'C')) return 2;
    return 0;
}

const char *MessageService::ask_text(const char *title, const char *prompt, const char *initial) {
    MessageRecord record = make_record(MessageKind::AskText, title, prompt, initial);
    std::optional<std::string> answer;
    if (!script_.empty()) {
        // An entry without text, such as one from answer_cancel_text or answer_no, is used up as
        // well and leaves the answer unset, which returns null.
        answer = script_.front().text;
        script_.pop_front();
    } else if (interactive_) {
        std::cout << record.title << ": " << record.line1;
        if (!record.line2.empty()) std::cout << " [" << record.line2 << "]";
        std::cout << " " << std::flush;
        std::string reply;
        // An empty line accepts the initial text shown in brackets, while end of input leaves the
        // answer unset and counts as cancelling.
        if (std::getline(std::cin, reply)) answer = reply.empty() ? record.line2 : reply;
    }
    record.text_given = answer.has_value();
    record.answer = answer.has_value() ? 1 : 0;
    if (answer) record.text = *answer;
    shown_.push_back(record);
    if (!answer) return nullptr;
    // The returned pointer refers to this member, not to the local string, so it outlives the
    // call. The next askText that yields text overwrites it.
    text_answer_ = *answer;
    return text_answer_.c_str();
}

} // namespace tavencam::host
