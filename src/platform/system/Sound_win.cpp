#include <windows.h>

#include "platform/system/SoundInternal.h"

namespace platform {

void PlaySystemBeep() {
    // The sound of the user's warning event; the system plays it asynchronously.
    ::MessageBeep(MB_ICONWARNING);
}

}  // namespace platform
