#pragma once
// A shop and a platform account ready for order imports: products 1..3
// linked to platform items 101..103, payment names "Dinheiro" and "Cartão"
// linked to local forms 1 and 2, a city, and helpers that put platform orders
// in place and read the local result.
#include "AppFixture.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace testsupport {

struct ItemPlataforma {
    int Produto = 101;
    double Qtde = 1;
    double Valor = 25;
    QVariant Obs = QStringLiteral("Não");
    QVariant Nome = QStringLiteral("Pizza");
    QStringList Adicionais;
};

struct PedidoPlataforma {
    int Id = 0;
    QVariant Codigo;  // default "P<id>"
    QString Status = QStringLiteral("Aberto");
    QVariant Telefone = QStringLiteral("11987654321");
    QVariant Nome = QStringLiteral("Cliente Teste");
    QVariant Forma = QStringLiteral("Cartão");
    double ValorTroco = 0;
    double Total = 30;
    double SubTotal = 25;
    double Taxa = 5;
    double TaxaPagamento = 0;
    int Desconto = 0;
    QVariant Opcao = QStringLiteral("true");
    QVariant Observacao = QStringLiteral("Sem cebola");
    QVariant Cidade = QStringLiteral("São Paulo");
    QVariant Uf = QStringLiteral("SP");
    QVariant Cep = QStringLiteral("01310100");
    QVariant Rua = QStringLiteral("Avenida Paulista");
    QVariant Bairro = QStringLiteral("Bela Vista");
    QVariant Complemento = QStringLiteral("Apto 1");
    QVariant Email = QStringLiteral("cliente@example.com");
    QVariant Unidade = 100;
    QVariant Data = QDateTime(QDate(2026, 12, 14), QTime(12, 30, 0));
    int Sequencial = 0;
    int UserId = 1;
    QList<ItemPlataforma> Itens{ItemPlataforma{}};
};

class RestauranteFixture : public AppFixture {
protected:
    void SetUp() override;

    void Config1(const QString& set);   // update configuracao set ...
    void Config2(const QString& set);   // update configuracao2 set ...
    int InserirPedido(PedidoPlataforma p);
    // One pass of the restaurant (or back-office) order tick.
    void PassarRestaurante();
    void PassarRetaguarda();
    // Leaves the error pause so the next tick runs.
    void SairDaPausa();

    // Three orders of two items each, ids base..base+2.
    void TresPedidos(int base);
    // A failure hook that throws "falha injetada" the first time `passo` is
    // reached and records that it did.
    static std::function<void(const QString&)> FalhaUmaVez(const QString& passo, std::shared_ptr<bool> falhou);

    int Contar(const QString& sqlLocal);
    bool Enviado(int id);
    QList<QVariantList> Linhas(const QString& sqlLocal);
};

}
