#pragma once
// The IBPT table's approximate tax of a value, on the calling thread's local
// connection: the item records estimate their taxes with it, and the program's
// helpers (TUteis::CalculaIbpt) forward to it.

#include <QString>

class TController_Ibpt {
public:
    // The national rate of the NCM code's row applied to the value, rounded to
    // cents by the ABNT rule; 0 without a row or with a row that has no IBPT code.
    static double CalculaIbpt(const QString& Ncm, double ValorTotal);
};
