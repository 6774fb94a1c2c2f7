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
//           .prop("Descricao", &TOpcoesItens::Descricao, Campo("descricao", "descricao"), FormatField(100, 0))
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
// - Attributes after the member, in any order: Campo, AliasCampo, FormatField and flags
//   joined by "|"; class attributes through attr(). The first of each kind counts.
// - The class needs a constructor without arguments: create() runs it, so rows read and
//   JSON list entries get their owned child lists.
// - Generic code: info.properties() in declaration order, PropInfo::getValue/setValue
//   through vt::Variant, PropInfo::list/object/elementClass for children, create().

#include "vtClassBuilder.h"
#include "vtClassInfo.h"
#include "vtObjectList.h"

namespace vt {

class TvtEntidade {
public:
    TvtEntidade() = default;
    virtual ~TvtEntidade() = default;
    virtual const ClassInfo& classInfo() const = 0;

protected:
    // Entities are not copied through the base (that would slice them).
    TvtEntidade(const TvtEntidade&) = default;
    TvtEntidade& operator=(const TvtEntidade&) = default;
    TvtEntidade(TvtEntidade&&) = default;
    TvtEntidade& operator=(TvtEntidade&&) = default;
};

} // namespace vt

// Inside the class body of every entity: its description and the virtual that reaches
// it from a TvtEntidade&. Leaves the class in private access.
#define VT_ENTITY(T)                                                                                                   \
public:                                                                                                                \
    static const ::vt::ClassInfo& StaticClassInfo();                                                                   \
    const ::vt::ClassInfo& classInfo() const override { return StaticClassInfo(); }                                   \
                                                                                                                       \
private:
