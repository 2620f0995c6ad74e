/*
 * Turns a sound number into a file path under C_GERAL and plays the file found there.
 */
#include "funcoes/som.h"

#include "globals/globals.h"
#include "platform/blanks.h"
#include "platform/paths.h"
#include "platform/sound.h"

namespace funcoes {

void TOCASOM(std::optional<int> number) {
    // A missing number counts as 0, so one range test covers it too; 9 passes, 10 does not.
    const int n = number.value_or(0);
    if (n <= 0 || n > 9) {
        return;
    }
    const QString folder =
        platform::joinPath(platform::trimBlanks(environment::C_GERAL), QStringLiteral("sons"));
    const QString file = platform::findExisting(
        platform::joinPath(folder, QStringLiteral("som") + QString::number(n) + QStringLiteral(".WAV")));
    if (!file.isEmpty()) {
        platform::soundPlayer().play(file);
    }
}

}  // namespace funcoes
