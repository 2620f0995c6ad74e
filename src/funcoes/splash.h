#pragma once

#include <QString>
#include <functional>

namespace funcoes {

inline const QString SPLASH_LOGO = QStringLiteral("DORIX.JPG");
inline const QString SPLASH_MAKER = QStringLiteral("DORIX Solução em TI");
inline const QString SPLASH_PHONE = QStringLiteral("(11) 3456-7890");

// Action 1: builds the splash "janelasplash", centres and shows it, then calls WN_FRASEPROFET,
// pauses three seconds (painting meanwhile), calls ABRE_EMP and closes it. Any other action closes an
// open splash.
void WN_SPLASH(int action);

// Returns after three seconds of the clock's time, keeping the windows painted.
void PARASPLASH();

// Puts text into the splash's status line at once when the splash is open.
void WN_MENSASPLASH(const QString& text);

// WN_MENSASPLASH(text), then the application's WN_MOSTRASTATUS(text).
void WN_MOSTRAOSDOIS(const QString& text);

// The three routines the application provides to the library; unset ones do nothing.
struct ApplicationHooks {
    std::function<void()> WN_FRASEPROFET;
    std::function<void()> ABRE_EMP;
    std::function<void(const QString&)> WN_MOSTRASTATUS;
};
void setApplicationHooks(ApplicationHooks hooks);

// Installs hooks for its lifetime and puts the previous ones back.
class ScopedApplicationHooks {
  public:
    explicit ScopedApplicationHooks(ApplicationHooks hooks);
    ~ScopedApplicationHooks();
    ScopedApplicationHooks(const ScopedApplicationHooks&) = delete;
    ScopedApplicationHooks& operator=(const ScopedApplicationHooks&) = delete;

  private:
    ApplicationHooks m_previous;
};

void WN_FRASEPROFET();
void ABRE_EMP();
void WN_MOSTRASTATUS(const QString& text);

}  // namespace funcoes
