#include "app/demo.h"

#include <memory>

#include "app/startup.h"
#include "platform/platform.h"

int run_demo(const FrameObserver& observer, int32_t start_at_ms) {
    // The tables are large; keep them off the stack.
    auto state = std::make_unique<DemoState>();
    int status = start_up(*state, start_at_ms);
    if (status == 0) run_timeline(*state, observer);
    end_graphics();
    return status;
}
