#include "forms/guarded.h"

#include <cstdio>
#include <utility>

#include "forms/busy.h"
#include "forms/release_all.h"

namespace forms {

namespace {
ErrorHandler g_handler;
}

QString describeError(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

void reportError(std::exception_ptr error) {
    const QString text = describeError(std::move(error));
    if (g_handler) {
        // A copy: the handler may end a scope that replaces it.
        const ErrorHandler handler = g_handler;
        handler(text);
        return;
    }
    std::fprintf(stderr, "korvine: %s\n", text.toLocal8Bit().constData());
    endProgram(1);
}

std::function<void()> guarded(std::function<void()> action) {
    if (!action) {
        return {};
    }
    return [action = std::move(action)] {
        try {
            action();
        } catch (...) {
            reportError(std::current_exception());
        }
    };
}

std::function<void()> userAction(std::function<void()> action) {
    if (!action) {
        return {};
    }
    return [action = guarded(std::move(action))] {
        if (!BusyWindows::holdsInput()) {
            action();
        }
    };
}

ScopedErrorHandler::ScopedErrorHandler(ErrorHandler handler)
    : m_previous(std::exchange(g_handler, std::move(handler))) {}

ScopedErrorHandler::~ScopedErrorHandler() {
    g_handler = std::move(m_previous);
}

}  // namespace forms
