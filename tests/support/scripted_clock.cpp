#include "scripted_clock.h"

namespace scripted {

std::function<void(int)> script;
int passes = 0;

double clock() {
    ++passes;
    if (script) script(passes);
    return passes * 0.03;
}

}  // namespace scripted
