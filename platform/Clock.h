#pragma once
// The one place "now" is read, so tests can set the time.
#include <QDateTime>
#include <functional>

namespace plat {
QDateTime Now();
// An empty function restores the system clock.
void SetClock(std::function<QDateTime()> clock);
}
