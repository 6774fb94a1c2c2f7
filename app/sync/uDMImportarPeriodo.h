#pragma once
// The period import tool's data module; its queries arrive with the tool.
class TDMImportarPeriodo {
public:
    TDMImportarPeriodo() = default;
};

extern TDMImportarPeriodo* DMImportarPeriodo;
