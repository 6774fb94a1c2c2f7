#pragma once
// A plain list query made into a paged, searchable, sortable list that the
// server does the work for: the query's own statement becomes a derived table
// that the search conditions, the order and the page clause are put around.
// The operator's words are bound as parameters, never written into the text.
// The statements it builds are PostgreSQL's (ilike, an expression in OFFSET).
#include "DataSource.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;

namespace plat {
class TDBQuery;
}

class TPaginacao : public QObject {
    Q_OBJECT
public:
    explicit TPaginacao(QObject* owner = nullptr);

    plat::TDBQuery* Query = nullptr;
    // The fields the operator sees, with their labels, in the grid's order;
    // empty: every field of the query under its own name.
    QList<plat::TGridColumn> Campos;

    QLabel* LbRegistros = nullptr;
    QLabel* LbPagina = nullptr;
    void SetCbCampoPesquisa(QComboBox* box);
    void SetCbOperadorPesquisa(QComboBox* box);
    void SetEdtPesquisa(QLineEdit* edit);
    void SetCbLimit(QComboBox* box);
    // numero: 1 to 5
    void SetBtnPg(int numero, QAbstractButton* button);

    // Before the statement is built: the window fills the query's own parameters.
    std::function<void()> PreencherParametros;
    std::function<void()> DepoisAbrirLista;

    QString FundoEdtPesquisa;
    QString CampoPesquisar = QStringLiteral("Todos");
    QString OperadorPesquisa;
    QString TextoPesquisar;
    QString CampoOrdenacao;  // a column, then " ASC" or " DESC"
    QString TextoTotalRegistros;
    QString TextoTotalPagina;
    QString TextoCampoOrdenado;
    int ItensPorPaginaDefault = 0;

    QString SqlOriginal;
    int PaginaAtual = 0;
    int PaginaTotal = 0;
    int TotalRegistros = 0;
    int RegistroInicial = 0;
    int RegistroFinal = 0;
    // Applied by the next opening, then emptied.
    QString CampoPesquisaPadrao;
    QString OperadorPadrao;
    QString OrdenacaoPadrao;

    void AbrirLista();
    void AdicionaPesquisa();
    void Ir_Primeira();
    void Ir_Anterior();
    void Ir_Proxima();
    void Ir_Ultima();
    void RestoreSqlQuery();

    // How a field is named in the statements this component builds.
    static QString Origem(const QString& fieldName);
    // A caption without the sort markers " ↓" and " ↑".
    static QString SemMarcadores(const QString& caption);

private:
    enum class TTipoCampo { Texto, Numero, Data, Logico, Outro };
    struct TCampoVisivel {
        QString Nome, Rotulo;
    };

    QList<TCampoVisivel> CamposVisiveis() const;
    TTipoCampo Tipo(const QString& fieldName) const;
    int ItensPorPagina() const;
    void AplicarPadroes();
    QString MontarPesquisa(QList<QPair<QString, QVariant>>& params);
    QString CondicaoCampo(const QString& campo, const QString& palavra, int& entre,
                          QList<QPair<QString, QVariant>>& params) const;
    void Contar(const QString& sql, const QList<QPair<QString, QVariant>>& params);
    void CalcularPagina();
    void MostrarContadores();
    void MostrarBotoes();
    void PreencherCampos();
    void CampoAlterado();
    void OperadorAlterado();
    void LimiteAlterado();
    void LembrarCampos();

    QComboBox* FCbCampoPesquisa = nullptr;
    QComboBox* FCbOperadorPesquisa = nullptr;
    QLineEdit* FEdtPesquisa = nullptr;
    QComboBox* FCbLimit = nullptr;
    std::array<QAbstractButton*, 5> FBotoes{};
    std::array<int, 5> FPaginasBotoes{};
    // The query's fields and their types as the last opening gave them: a new
    // statement text forgets the query's own.
    QList<QPair<QString, QMetaType>> FTipos;
};
