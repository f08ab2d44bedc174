#include "platform/keyboard.h"

#include <deque>

#include "platform/display.h"

namespace {
// Large enough for a burst of typing; a full buffer drops further keys, as
// a keyboard buffer does.
constexpr std::size_t kQueueLimit = 64;

std::deque<int>& Queue() {
    static std::deque<int> queue;
    return queue;
}
}  // namespace

bool KeyPressed() {
    PumpEvents();
    return !Queue().empty();
}

bool KeyWaiting() { return !Queue().empty(); }

int ReadKey() {
    while (Queue().empty()) PumpEvents();
    const int code = Queue().front();
    Queue().pop_front();
    return code;
}

void FlushKeyboard() { Queue().clear(); }

void PushKey(int code) {
    if (Queue().size() < kQueueLimit) Queue().push_back(code & 0xFF);
}

void PushExtendedKey(int scanCode) {
    if (Queue().size() + 1 < kQueueLimit) {
        Queue().push_back(0);
        Queue().push_back(scanCode & 0xFF);
    }
}
