#include "uTrabalhoDaConta.h"

#include "Controller.ConfiguracoesDelivery.h"
#include "Exception.h"

void ContaAindaArmazenada(const TLoginPlataforma& login)
{
    // The settings as stored now, through their controllers: the runner's
    // check ran on what the session last read, and another machine may store
    // another account while the job waited.
    if (!login.Conta)
        return;
    // The row that holds the account gone is no account to compare with.
    const TConfiguracoesDelivery configuracoes = TConfiguracoesDelivery::Ler();
    if (!configuracoes.Configuracao)
        throw plat::Exception(QStringLiteral("configurações não encontradas no banco local"));
    // The whole account: another user of the same database is another account.
    if (*login.Conta != TContaPlataforma{configuracoes.Configuracao->Delivery_NomeBanco,
                                         configuracoes.Configuracao->Delivery_Usuario})
        throw plat::Exception(QStringLiteral("a conta da plataforma mudou nas configurações"));
}
