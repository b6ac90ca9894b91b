// MessageBoxA of the Win32/GDI layer: records the box for tests and hosts, prints it on
// standard error, and answers OK as if the user had pressed it.
#include "layer.h"

#include <cstdio>
#include <cstring>

using namespace tcw;

namespace {

void copy_bounded(char *to, size_t size, const char *from) {
    const size_t n = std::min(std::strlen(from), size - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

} // namespace

extern "C" {

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const char *shown_text = text != nullptr ? text : "";
    const char *shown_caption = caption != nullptr ? caption : "Error";
    TcwMessageBox box{};
    box.owner = owner;
    copy_bounded(box.text, sizeof box.text, shown_text);
    copy_bounded(box.caption, sizeof box.caption, shown_caption);
    box.type = type;
    state().message_boxes.push_back(box);
    std::fprintf(stderr, "[%s]\n%s\n", shown_caption, shown_text);
    return IDOK;
}

size_t tcw_message_box_count(void) {
    return state().message_boxes.size();
}

int tcw_message_box(size_t index, TcwMessageBox *out) {
    const auto &boxes = state().message_boxes;
    if (index >= boxes.size() || out == nullptr) return 0;
    *out = boxes[index];
    return 1;
}

void tcw_clear_message_boxes(void) {
    state().message_boxes.clear();
}

} // extern "C"
