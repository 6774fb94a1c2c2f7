#pragma once
// The employees' lookups on the calling thread's connection.

#include "DTO.Funcionario.h"
#include "vtDAO.h"

#include <memory>

class TController_Funcionario {
public:
    static std::shared_ptr<vt::ivtDAO<TFuncionario>> GetDaoFuncionario();

    // The name of the employee with that code, exactly as stored (blanks kept); empty
    // when there is none. Any code is asked for, 0 and below included.
    static QString getNomeFuncionario(int32_t CodFuncionario);
};
