#pragma once
// TvtEntidade: the base of every entity. An entity is a plain object whose members hold
// one row; how it maps to the two databases is told by its description (ClassInfo),
// which generic code reads instead of the class.
//
// How an entity declares itself:
//
//   // DTO.OpcoesItens.h
//   class TOpcoesItens : public vt::TvtEntidade {
//       VT_ENTITY(TOpcoesItens)            // declares StaticClassInfo() and classInfo()
//   public:
//       int32_t Codopcoesitens = 0, Empresa_id = 0;
//       QString Descricao;
//       vt::Nullable<double> Valor;        // optional column
//       vt::TDateTime Created_at;
//       vt::TObjectList<TAcrescimo> Acrescimos;    // owned child list (made by the constructor)
//       vt::TObjectList<TOpcoesItens>* Outras = nullptr;  // list the entity does not own
//       TPedido* Pedido = nullptr;                 // nested entity the entity does not own
//       QString Rotulo() const;  void SetRotulo(const QString&);  // property with behaviour
//   };
//
//   // DTO.OpcoesItens.cpp: one row per property, in declaration order
//   const vt::ClassInfo& TOpcoesItens::StaticClassInfo() {
//       using namespace vt;
//       static const ClassInfo info = ClassBuilder<TOpcoesItens>("DTO.OpcoesItens.TOpcoesItens")
//           .attr(Tabela{"opcoesitens", "opcoesitens", "oi"}, RelacionamentoPg{" left join ... "})
//           .prop("Codopcoesitens", &TOpcoesItens::Codopcoesitens, Campo("codopcoesitens", "id"),
//                 PKPg | PKMy | AutoIncPG | AutoIncMy)
//           .VT_PROP(TOpcoesItens, Descricao, FormatField(100, 0))   // named once: column "descricao"
//           .prop("Valor", &TOpcoesItens::Valor, Campo("valor", "valor"), FormatField(10, 4))
//           .prop("Acrescimos", &TOpcoesItens::Acrescimos, IgnorePg | IgnoreMy)
//           .prop("Rotulo", &TOpcoesItens::Rotulo, &TOpcoesItens::SetRotulo, IgnorePg | IgnoreMy)
//           .propReadOnly("Empresa_id", &TOpcoesItens::Empresa_id, Campo("empresa_id", "empresa_id"))
//           .build();
//       return info;
//   }
//
// - Member types and their kinds: int32_t, int64_t, double, vt::Currency, bool, QString,
//   vt::TDate, vt::TTime, vt::TDateTime, vt::Nullable<each of these but TBlob>, vt::TBlob,
//   vt::TObjectList<E> (ObjectList), vt::TObjectList<E>* (ObjectListRef), E* (Object).
// - VT_PROP(T, Member, ...) names the property after its member, and each side's column
//   after it in lower case unless a Campo names that side (framework/README.md).
// - Attributes after the member, in any order: Campo, AliasCampo, FormatField and flags
//   joined by "|"; class attributes through attr(). The first of each kind counts.
// - The class needs a constructor without arguments: create() runs it, so rows read and
//   JSON list entries get their owned child lists.
// - Generic code: info.properties() in declaration order, PropInfo::getValue/setValue
//   through vt::Variant, PropInfo::list/object/elementClass for children, create().

#include "vtClassBuilder.h"
#include "vtClassInfo.h"
#include "vtEntityRegistry.h"
#include "vtObjectList.h"

namespace vt {

class TvtEntidade {
public:
    TvtEntidade() = default;
    virtual ~TvtEntidade() = default;
    virtual const ClassInfo& classInfo() const = 0;

    // The entity's JSON text (members named after their columns).
    QString ToJSON() const;
    // Fills the entity from JSON text. Never raises: false when the text is no JSON
    // object or a value could not be stored (members before that one are then set).
    bool Parse(const QString& psJSON);
    // The Base64-GZip text of ToJSON().
    QString ToGzip() const;
    // Parses what a Base64-GZip text carries (any other text as it is); blank text
    // leaves the entity untouched and answers false.
    bool ParseGzip(const QString& vGzip);
    // Writes ToJSON() (UTF-8, no byte-order mark, a line break after it) to
    // "<Nome>_dd_mm_yyyy-hh_nn.json" in PastaArquivos(), with the time from plat::Now(),
    // replacing a file of that name; returns the file name without folder.
    // Raises EFCreateError when it cannot be written.
    QString SaveToFile(const QString& Nome) const;
    // Parses a whole text file (UTF-8 unless a byte-order mark says otherwise); raises
    // EFOpenError when it cannot be read.
    bool LoadFromFile(const QString& aFileName);

    // Where dump files go: the executable's folder unless set (tests set their own).
    static QString PastaArquivos();
    static void SetPastaArquivos(const QString& folder);

protected:
    // Entities are not copied through the base (that would slice them).
    TvtEntidade(const TvtEntidade&) = default;
    TvtEntidade& operator=(const TvtEntidade&) = default;
    TvtEntidade(TvtEntidade&&) = default;
    TvtEntidade& operator=(TvtEntidade&&) = default;
};

} // namespace vt

// Inside the class body of every entity: its description, the virtual that reaches it
// from a TvtEntidade& and the class's entry in the registry (vtEntityRegistry.h).
// Leaves the class in private access.
#define VT_ENTITY(T)                                                                                                   \
public:                                                                                                                \
    static const ::vt::ClassInfo& StaticClassInfo();                                                                   \
    const ::vt::ClassInfo& classInfo() const override { return StaticClassInfo(); }                                   \
                                                                                                                       \
private:                                                                                                               \
    inline static const bool vtRegistered_ = ::vt::RegisterEntityType(&T::StaticClassInfo, __FILE__);
