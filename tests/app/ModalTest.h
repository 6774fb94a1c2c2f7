#pragma once
// Acting on a modal window from inside its own event loop: the action runs
// once the window is the active modal one, and closes it when it is done with
// it. A window that never appears fails the test instead of hanging it.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

inline void QuandoModal(std::function<void(QWidget*)> acao, QWidget* anterior = nullptr, int esperaMs = 5000)
{
    auto relogio = std::make_shared<QElapsedTimer>();
    relogio->start();
    // The pending timer holds the attempt; the attempt holds itself only
    // weakly, so it goes once no timer is left to run it.
    auto tentar = std::make_shared<std::function<void()>>();
    auto agendar = [fraco = std::weak_ptr<std::function<void()>>(tentar)](int ms) {
        if (auto forte = fraco.lock())
            QTimer::singleShot(ms, [forte] { (*forte)(); });
    };
    *tentar = [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w != anterior && w->isVisible()) {
            acao(w);
            return;
        }
        if (relogio->elapsed() > esperaMs) {
            ADD_FAILURE() << "no modal window appeared";
            if (w)
                w->close();
            return;
        }
        agendar(10);
    };
    agendar(0);
}

}
