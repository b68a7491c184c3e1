#pragma once
// Whether an action ended in the screens' silent abort: a refusal must stop the action, not go on.
#include <Abortar.h>

#include <utility>

namespace testsupport {

template <class F>
bool Aborta(F&& f)
{
    try {
        std::forward<F>(f)();
    } catch (const plat::EAbort&) {
        return true;
    }
    return false;
}

}  // namespace testsupport
