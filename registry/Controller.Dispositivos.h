#pragma once
// The app devices' IMEI lookups on the calling thread's connection. Each answers an
// empty text when no device fits, and reads a single row per query, the first the
// database returns (no order).

#include "DTO.Dispositivos.h"
#include "vtDAO.h"

#include <memory>

class TController_Dispositivos {
public:
    static std::shared_ptr<vt::ivtDAO<TDispositivos>> GetDao();

    // The IMEI, as stored, of the active device with that code; a code of 0 or below
    // answers without a query.
    static QString GetImeiByCoddispositivos(int32_t Coddispositivos);
    // The IMEI of the payment terminal that serves the cash register: the one a device
    // of the register (any but a terminal, active or not) links to, when it is active
    // and its IMEI is not empty (blanks count as an IMEI); else that of an active
    // "Terminal Recebimento" device of the register.
    static QString GetImeiTerminalRecebimento(int32_t CodCaixa);
};
