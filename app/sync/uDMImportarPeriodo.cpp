#include "uDMImportarPeriodo.h"

TDMImportarPeriodo* DMImportarPeriodo = nullptr;
