/*
 * Checks that a platform order's items can be matched to local products, and lays out telephone
 * numbers. The check reads the order's items, looks each code up locally and gathers the reasons
 * for refusal instead of stopping at the first. It works through queries that belong to DM1 and
 * sets their parameters, so it must not run while other code is using them.
 */
#include "uImportacaoTarune.h"
#include "MaskFormat.h"
#include "UDM1.h"

QString SomenteNumero(const QString& texto)
{
    // Compares with the ASCII range because QChar::isDigit would also accept digits of other
    // scripts.
    QString out;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

bool TImportacaoTarune::ValidarItensPedido(int APedidoId, int AUserId, QString& AMotivo,
                                           QSet<int>* AProdutosExistentes)
{
    AMotivo.clear();
    // The null test comes first, since the others go through DM1.
    if (!DM1 || !DM1->DMConexaoNuvem.Connected() || !DM1->ZConnection1.Connected()) {
        AMotivo = QStringLiteral("Sem conexão ativa com o banco de dados da nuvem ou local.");
        return false;
    }
    auto& itens = DM1->QValidarItensNuvem;
    itens.ParamByName(QStringLiteral("user_id")) = AUserId;
    itens.ParamByName(QStringLiteral("pedido_id")) = APedidoId;
    itens.Open();
    // An order without items is refused here; otherwise the loop would find no errors and accept
    // it.
    if (itens.IsEmpty()) {
        itens.Close();
        AMotivo = QStringLiteral("Pedido não possui itens na nuvem.");
        return false;
    }
    auto& produto = DM1->QValidarProdutoLocal;
    QStringList erros;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        QString rotulo = itens.FieldByName(QStringLiteral("nome")).AsString().trimmed();
        if (rotulo.isEmpty())
            rotulo = QStringLiteral("Item ID ") + itens.FieldByName(QStringLiteral("ID_PRODUTO")).AsString();
        const auto& codigo = itens.FieldByName(QStringLiteral("codigo_orvalis"));
        if (!codigo.IsNull() && codigo.AsInteger() > 0) {
            const int cod = codigo.AsInteger();
            // Only codes that were found enter the set, so a missing product is looked up and
            // reported again for each item that names it: three items with missing code 15 give
            // three reasons.
            if (AProdutosExistentes && AProdutosExistentes->contains(cod))
                continue;
            produto.ParamByName(QStringLiteral("codproduto")) = cod;
            produto.Open();
            if (produto.IsEmpty())
                erros << QStringLiteral("Item \"%1\" com código Orvalis %2 não existe no banco PostgreSQL")
                             .arg(rotulo)
                             .arg(cod);
            else if (AProdutosExistentes)
                AProdutosExistentes->insert(cod);
            // Closed on both outcomes, so the next item can set the parameter and open it afresh.
            produto.Close();
        } else {
            erros << QStringLiteral("Item \"%1\" não possui código Orvalis na nuvem").arg(rotulo);
        }
    }
    itens.Close();
    if (!erros.isEmpty()) {
        AMotivo = erros.join(QStringLiteral("; "));
        return false;
    }
    return true;
}

QString TImportacaoTarune::FormatarTelefone(const QString& ATelefone)
{
    QString digitos = SomenteNumero(ATelefone);
    if (digitos.isEmpty())
        return QString();
    const bool zero = digitos.startsWith(u'0');
    if (zero)
        digitos = digitos.mid(1).trimmed();
    QString mascara;
    // The count leaves out one leading zero, which is put back at the end: "01199998888" is
    // counted as 10 digits and becomes "0(11)9999-8888".
    switch (digitos.size()) {
    case 8: mascara = QStringLiteral("9999-9999;0;_"); break;
    case 9: mascara = QStringLiteral("99999-9999;0;_"); break;
    case 10: mascara = QStringLiteral("(99)9999-9999;0;_"); break;
    case 11: mascara = QStringLiteral("(99)99999-9999;0;_"); break;
    case 12: mascara = QStringLiteral("99(99)9999-9999;0;_"); break;
    case 13: mascara = QStringLiteral("99(99)99999-9999;0;_"); break;
    default: break;
    }
    const QString resposta = mascara.isEmpty() ? ATelefone : plat::FormatMaskText(mascara, digitos);
    return zero ? QStringLiteral("0") + resposta : resposta;
}
