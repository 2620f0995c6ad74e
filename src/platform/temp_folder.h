#pragma once

#include <QString>

namespace platform {

// The user's private temporary folder: "korvine-<uid>" in the system's temporary folder, created with
// mode 0700 when missing (an existing one of ours is brought back to 0700). Empty when the name is
// taken by something that is not a folder of this user's (another owner, a link, a file).
QString privateTempFolder();

}  // namespace platform
