/*
 * Covers the start of a run: Qt's texts and locale, the lock that admits one copy, and the
 * screen's size. The lock's key is the executable's path unless a ScopedInstanceKey has set
 * another.
 */
#include "forms/session.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

#include "forms/message_box.h"
#include "forms/release_all.h"
#include "platform/paths.h"
#include "platform/single_instance.h"

namespace forms {

namespace {
QString g_instanceKey;
}

void usePortugueseTexts() {
    static bool loaded = false;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Without an application object the flag stays false, so a later call can still install the
    // translators.
    if (loaded || QCoreApplication::instance() == nullptr) {
        return;
    }
    loaded = true;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase_pt_BR", "qt_pt_BR"}) {
        // The application owns the translators that load; one that fails is deleted at once.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QString::fromLatin1(name), folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
        }
    }
}

bool refuseSecondCopy() {
    const QString key = g_instanceKey.isEmpty() ? platform::executablePath() : g_instanceKey;
    if (platform::claimSingleInstance(key)) {
        return true;
    }
    MessageRequest box;
    box.title = QStringLiteral("Pare");
    box.text = QStringLiteral("Programa já está em execução");
    box.icon = MsgIcon::Stop;
    box.buttons = MsgButtons::Ok;
    showMessage(box);
    // Comes back only under a test's end hook; the false below then tells the caller to stop.
    endProgram(0);
    return false;
}

platform::ScreenSize primaryScreenSize() {
    if (const auto fixed = platform::screenSizeOverride()) {
        return *fixed;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen the size is a value-initialised ScreenSize.
    if (screen == nullptr) {
        return {};
    }
    const QRect geometry = screen->geometry();
    return {geometry.width(), geometry.height()};
}

ScopedInstanceKey::ScopedInstanceKey(const QString& key) : m_previous(g_instanceKey) {
    g_instanceKey = key;
}

ScopedInstanceKey::~ScopedInstanceKey() {
    g_instanceKey = m_previous;
}

}  // namespace forms
