#pragma once
// TvtDAO<T>: the data-access object of one entity class on one connection, behind
// ivtDAO<T> (vtInterface.h). Everything it does is written once, against the entity
// description, in TvtDAOBase; TvtDAO<T> only names the class and hands typed results
// back. TvtContadorDAO counts the objects alive in the process.

#include "vtInterface.h"
#include "vtPoolQuery.h"
#include "vtQuery.h"
#include "vtRTTI.h"
#include "vtSQL.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace plat {
class TDBQuery;
}

namespace vt {

// How many data-access objects are alive in the process, so a leak shows as a count
// that never returns to its resting value.
class TvtContadorDAO {
public:
    // Called at the end of a data-access object's constructor and in its destructor;
    // each is one atomic step, so objects may come and go on any thread.
    static void Nasceu();
    static void Morreu();
    static int32_t Vivos();

private:
    static std::atomic<int32_t> FVivos;
};

// The paging figures of FindPage.
struct TDadosPagina {
    int32_t Limit = 0;
    int32_t Offset = 0;
    int32_t TotalItems = 0;
    bool HasNextPage = false;
};

// A sync page's request and counters, reached by reference.
struct TPaginaSync {
    TDateTime& DataInicio;
    TDateTime& MaxDate;
    int32_t Pagina;
    int32_t Empresa_id;
    int32_t& QtdPagina;
    int32_t& QtdRegistros;
};

class TvtDAOBase {
public:
    // Lista: the object's own result list, of the described class.
    TvtDAOBase(const ClassInfo& type, std::unique_ptr<TEntityList> Lista, plat::TDBConnection* aConnection,
               bool CriaConMy);
    ~TvtDAOBase();
    TvtDAOBase(const TvtDAOBase&) = delete;
    TvtDAOBase& operator=(const TvtDAOBase&) = delete;

    bool IsPg() const { return !FMysql; }
    plat::TDBConnection* Conn() const { return FQuery->Conn(); }

    std::unique_ptr<TvtEntidade> First() const;
    QString FirstGzip() const;
    QString FirstJson() const;
    // Shared, so a result list may outlive the object (see TItens).
    const std::shared_ptr<TEntityList>& Itens() const { return FList; }
    // A copy of every row, appended to aDestino.
    void ItensCopia(TEntityList& aDestino) const;
    QString ItensGzip() const;
    QString ItensJson() const;

    void AddEmpresaID(int32_t aValue);
    void AddWhere(TCamposValor aCampos);
    void AddWhereOr(TCamposValor aCampos);
    void Campos(const QStringList& aCampos);
    void CamposAgrupado(TCamposAgrupado aCampos);
    void Order(TCamposOrder aCampos);

    void Find(int32_t Limit);
    void FindOffset(int32_t Limit, int32_t Offset);
    // The page's rows go into aItens.
    TDadosPagina FindPage(int32_t Limit, int32_t Offset, TEntityList& aItens);
    int32_t Count();
    plat::TDBField* FindField(const QString& aField);
    void ExecuteQuery(const QString& aQuery);

    void InsertOrUpdate(TvtEntidade& aValue, int32_t Empresa_Id);
    void AddWhereUpdateAt(const QString& aValue);
    QString UltimoUpdate(int32_t Empresa_Id);
    QString UltimoUpdateData(int32_t Empresa_Id);
    QString UltimoUpdateCl(const QString& CnpjEmitente);
    void Insert(bool IgnoreAutoInc, TEntityList& Lista, int32_t Empresa_Id);
    void InsertSemPkERetorno(const TvtEntidade& Item);
    void Inserir(TvtEntidade& aValue);
    void InserirChave(TvtEntidade& aValue);
    void InserirVarios(const std::vector<TvtEntidade*>& aValues);
    void Delete(const QString& aField, int32_t aValue, int32_t Empresa_Id);
    void Delete(TCamposValor aCampos, int32_t Empresa_Id);
    // The page's rows go into aDados.
    void FindUpdate(TPaginaSync att, TEntityList& aDados);
    void Update(const TvtEntidade& aValue);
    void Update(const QStringList& aCampos, const TvtEntidade& aValue);
    void Update(TCamposValor aCampos, TCamposValor aChaves);
    void LoadFromExcel(const QString& aFileName, const QMap<QString, QString>& aMapFields, TEntityList& aLista);

    // Binds a parameter list to a query: the query's parameter at the same position when
    // the names agree, else the one of that name; parameters the query lacks are skipped.
    static void AplicaParamsEm(plat::TDBQuery& AQuery, const TvtParams& AParams);

private:
    // The single-statement insert of a new entity (Inserir, InserirChave), run
    // and opened; its row, or its key alone.
    TvtPoolQuery::TAluguel InsereNovo(const TvtEntidade& aValue, bool ASoChave);
    void MontaSelect();
    void AcumulaWhere(const QString& aWhere);
    void LimpaFiltros();
    QString SQLComWhere() const;
    // Runs a statement that returns nothing, through the pool unless it must not be.
    void ExecutaPeloPool(const QString& aSQL, const TvtParams& AParams);
    bool ForaDoPool(const TvtParams& AParams) const;
    // The object's own query on aSQL with the collected parameters, opened.
    void AbreComFiltros(const QString& aSQL);
    // The object's own query and the base statement cleared, criteria forgotten.
    void Esvazia();
    // Makes aSQL the base of a statement of its own, with no criteria yet.
    void NovaBase(const QString& aSQL);

    void InsereSemPk(const TvtEntidade& Item);
    void InsertOrUpdatePg(TvtEntidade& aValue);
    void GarantePKPg(TvtEntidade& aValue);
    void InsertOrUpdatemy(TvtEntidade& aValue, int32_t Empresa_Id);
    void FiltrosSync(TDateTime DataInicio, int32_t Empresa_ID);
    void GetDadosPaginacao(int32_t Empresa_ID, TPaginaSync& att);
    void MaxUpdate(int32_t Empresa_ID, TPaginaSync& att);
    QString DataDoUltimoUpdate();
    // Every updatable column when aCampos is null, else only those named.
    void AtualizaEntidade(const TvtEntidade& aValue, const QStringList* aCampos);
    bool TemCriterio(const TCamposValor& aCampos) const;
    // Whether the mapping has a key column on the object's side.
    bool TemChave() const;
    // Refuses, before anything is sent, an operation that addresses rows by a key
    // it does not have.
    void ExigeChave(bool temChave, const QString& operacao) const;
    QString NomeDaTabela() const;

    std::unique_ptr<TvtQuery> FQuery;
    bool FMysql;
    std::shared_ptr<TEntityList> FList;
    TvtSQLBase FSQl;
    TvtRTTIBase FRtti;
    // The base select of the reads; it stands for the statement the object's own query
    // keeps, apart from it so a read can leave its filtered statement open there.
    QString FBase;
    QString FWhere;
    QString FOrder;
    TvtParams FParams;
};

template <typename T>
class TvtDAO final : public ivtDAO<T> {
    using Self = ivtDAO<T>;

public:
    TvtDAO(plat::TDBConnection* aConnection, bool CriaConMy)
        : F(T::StaticClassInfo(), std::make_unique<TObjectList<T>>(), aConnection, CriaConMy)
    {
    }
    static std::shared_ptr<ivtDAO<T>> New(plat::TDBConnection* aConnection, bool CriaConMy)
    {
        return std::make_shared<TvtDAO>(aConnection, CriaConMy);
    }

    bool IsPg() const override { return F.IsPg(); }
    plat::TDBConnection* Conn() const override { return F.Conn(); }

    std::unique_ptr<T> First() override { return std::unique_ptr<T>(static_cast<T*>(F.First().release())); }
    QString FirstGzip() override { return F.FirstGzip(); }
    QString FirstJson() override { return F.FirstJson(); }
    TItens<T> Itens() override { return TItens<T>(std::static_pointer_cast<TObjectList<T>>(F.Itens())); }
    std::unique_ptr<TObjectList<T>> ItensCopia() override
    {
        auto lista = std::make_unique<TObjectList<T>>();
        F.ItensCopia(*lista);
        return lista;
    }
    QString ItensGzip() override { return F.ItensGzip(); }
    QString ItensJson() override { return F.ItensJson(); }

    Self& AddEmpresaID(int32_t aValue) override { F.AddEmpresaID(aValue); return *this; }
    Self& AddWhere(std::unique_ptr<TCampoValor> aCampos) override { return AddWhere(CamposValor(std::move(aCampos))); }
    Self& AddWhere(TCamposValor aCampos) override { F.AddWhere(std::move(aCampos)); return *this; }
    Self& AddWhere(const QString& aCampo, const QString& aValue, TCVWhere aTipoWhere) override
    {
        return AddWhere(CampoValor(aCampo, aValue, aTipoWhere));
    }
    Self& AddWhere(const QString& aCampo, const char* aValue, TCVWhere aTipoWhere) override
    {
        return AddWhere(CampoValor(aCampo, aValue, aTipoWhere));
    }
    Self& AddWhere(const QString& aCampo, int32_t aValue, TCVWhere aTipoWhere) override
    {
        return AddWhere(CampoValor(aCampo, aValue, aTipoWhere));
    }
    Self& AddWhere(const QString& aCampo, double aValue, TCVWhere aTipoWhere) override
    {
        return AddWhere(CampoValor(aCampo, aValue, aTipoWhere));
    }
    Self& AddWhere(const QString& aCampo, TDate aValue, TCVWhere aTipoWhere) override
    {
        return AddWhere(CampoValor(aCampo, aValue, aTipoWhere));
    }
    Self& AddWhere(const QString& aCampo, TDateTime aValue, TCVWhere aTipoWhere) override
    {
        return AddWhere(CampoValor(aCampo, aValue, aTipoWhere));
    }
    Self& AddWhere(const QString& aCampo, bool aValue, TCVWhere aTipoWhere) override
    {
        return AddWhere(CampoValor(aCampo, aValue, aTipoWhere));
    }
    Self& AddWhere(const QString& aCampo, int64_t aValue, TCVWhere aTipoWhere) override
    {
        return AddWhere(CampoValor(aCampo, aValue, aTipoWhere));
    }
    Self& AddWhere(const QString& aCampo, Currency aValue, TCVWhere aTipoWhere) override
    {
        return AddWhere(CampoValor(aCampo, aValue, aTipoWhere));
    }
    Self& AddWhere(const QString& aCampo, TTime aValue, TCVWhere aTipoWhere) override
    {
        return AddWhere(CampoValor(aCampo, aValue, aTipoWhere));
    }
    Self& AddWhere(const QString& aCampo, const QDate& aValue, TCVWhere aTipoWhere) override
    {
        return AddWhere(CampoValor(aCampo, aValue, aTipoWhere));
    }
    Self& AddWhere(const QString& aCampo, const QDateTime& aValue, TCVWhere aTipoWhere) override
    {
        return AddWhere(CampoValor(aCampo, aValue, aTipoWhere));
    }
    using Self::AddWhere; // the Nullable form
    Self& AddWhereIn(const QString& aCampo, const QStringList& aValues) override
    {
        return AddWhere(CampoValor(aCampo, aValues, TCVWhere::twIn));
    }
    Self& AddWhereIn(const QString& aCampo, const QList<int32_t>& aValues) override
    {
        return AddWhere(CampoValor(aCampo, aValues, TCVWhere::twIn));
    }
    Self& AddWhereNotIn(const QString& aCampo, const QStringList& aValues) override
    {
        return AddWhere(CampoValor(aCampo, aValues, TCVWhere::twNotIn));
    }
    Self& AddWhereNotIn(const QString& aCampo, const QList<int32_t>& aValues) override
    {
        return AddWhere(CampoValor(aCampo, aValues, TCVWhere::twNotIn));
    }
    Self& AddWhereOr(TCamposValor aCampos) override { F.AddWhereOr(std::move(aCampos)); return *this; }
    Self& AddWhereIsNull(const QString& aCampo) override { return AddWhere(CampoValorNull(aCampo)); }
    Self& AddWhereIsNotNull(const QString& aCampo) override { return AddWhere(CampoValorNotNull(aCampo)); }

    Self& Find(int32_t Limit) override { F.Find(Limit); return *this; }
    Self& FindOffset(int32_t Limit, int32_t Offset) override { F.FindOffset(Limit, Offset); return *this; }
    std::unique_ptr<TPageResult<T>> FindPage(int32_t Limit, int32_t Offset) override
    {
        auto pagina = std::make_unique<TPageResult<T>>();
        const TDadosPagina d = F.FindPage(Limit, Offset, pagina->Items);
        pagina->Limit = d.Limit;
        pagina->Offset = d.Offset;
        pagina->TotalItems = d.TotalItems;
        pagina->HasNextPage = d.HasNextPage;
        return pagina;
    }
    int32_t Count() override { return F.Count(); }

    void InsertOrUpdate(T& aValue, int32_t Empresa_Id) override { F.InsertOrUpdate(aValue, Empresa_Id); }
    Self& AddWhereUpdateAt(const QString& aValue) override { F.AddWhereUpdateAt(aValue); return *this; }
    QString UltimoUpdate(int32_t Empresa_Id) override { return F.UltimoUpdate(Empresa_Id); }
    QString UltimoUpdateData(int32_t Empresa_Id) override { return F.UltimoUpdateData(Empresa_Id); }
    QString UltimoUpdateCl(const QString& CnpjEmitente) override { return F.UltimoUpdateCl(CnpjEmitente); }
    Self& Insert(bool IgnoreAutoInc, TObjectList<T>& Lista, int32_t Empresa_Id) override
    {
        F.Insert(IgnoreAutoInc, Lista, Empresa_Id);
        return *this;
    }
    void InsertSemPkERetorno(const T& Item) override { F.InsertSemPkERetorno(Item); }
    void Inserir(T& aValue) override { F.Inserir(aValue); }
    void InserirChave(T& aValue) override { F.InserirChave(aValue); }
    void InserirVarios(const std::vector<T*>& aValues) override
    {
        F.InserirVarios(std::vector<TvtEntidade*>(aValues.begin(), aValues.end()));
    }

    Self& Campos(const QStringList& aCampos) override { F.Campos(aCampos); return *this; }
    Self& CamposAgrupado(TCamposAgrupado aCampos) override { F.CamposAgrupado(std::move(aCampos)); return *this; }

    Self& Delete(const QString& aField, int32_t aValue, int32_t Empresa_Id) override
    {
        F.Delete(aField, aValue, Empresa_Id);
        return *this;
    }
    Self& Delete(TCamposValor aCampos, int32_t Empresa_Id) override
    {
        F.Delete(std::move(aCampos), Empresa_Id);
        return *this;
    }
    Self& FindUpdate(TAtualizacaoApp<T>& att) override
    {
        auto dados = std::make_unique<TObjectList<T>>();
        F.FindUpdate({att.DataInicio, att.MaxDate, att.Pagina, att.Empresa_id, att.QtdPagina, att.QtdRegistros},
                     *dados);
        att.SetDados(std::move(dados));
        return *this;
    }
    Self& Update(const T& aValue) override { F.Update(aValue); return *this; }
    Self& Update(const QStringList& aCampos, const T& aValue) override { F.Update(aCampos, aValue); return *this; }
    Self& Update(TCamposValor aCampos, TCamposValor aChaves) override
    {
        F.Update(std::move(aCampos), std::move(aChaves));
        return *this;
    }

    Self& Order(TCamposOrder aCampos) override { F.Order(std::move(aCampos)); return *this; }
    Self& Order(std::unique_ptr<TCampoOrder> aCampos) override { return Order(CamposOrder(std::move(aCampos))); }
    Self& Order(const QString& aCampo) override { return Order(CampoOrder(aCampo, TCOType::tcoCrescente, true)); }

    plat::TDBField* FindField(const QString& aField) override { return F.FindField(aField); }
    void ExecuteQuery(const QString& aQuery) override { F.ExecuteQuery(aQuery); }
    std::unique_ptr<TObjectList<T>> LoadFromExcel(const QString& aFileName,
                                                 const QMap<QString, QString>& aMapFields) override
    {
        auto lista = std::make_unique<TObjectList<T>>();
        F.LoadFromExcel(aFileName, aMapFields, *lista);
        return lista;
    }

private:
    TvtDAOBase F;
};

} // namespace vt
