// Entity descriptions: what generic code can learn and do through ClassInfo alone.
#include "vtEntidade.h"
#include "vtException.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

// The element type for the lists and object references of TPedidoTeste. Its description leaves the
// MySQL names empty.
class TItemTeste : public TvtEntidade {
    VT_ENTITY(TItemTeste)
public:
    int32_t Codigo = 0;
    QString Nome;
};

// Carries a member for each value kind the tests go through, plain and nullable, along with an
// owned list, two references, a property behind a setter and two read-only ones.
class TPedidoTeste : public TvtEntidade {
    VT_ENTITY(TPedidoTeste)
public:
    // The default text lets a test tell that ClassInfo::create ran this constructor and did not
    // merely allocate the object.
    TPedidoTeste() { Nome = QStringLiteral("novo"); }

    int32_t Codigo = 0;
    int64_t Grande = 0;
    double Valor = 0;
    Currency Preco;
    bool Ativo = false;
    QString Nome;
    TDate Dia;
    TTime Hora;
    TDateTime Momento;
    Nullable<int32_t> NInt;
    Nullable<int64_t> NInt64;
    Nullable<double> NDouble;
    Nullable<Currency> NCurrency;
    Nullable<bool> NBool;
    Nullable<QString> NTexto;
    Nullable<TDate> NDia;
    Nullable<TTime> NHora;
    Nullable<TDateTime> NMomento;
    TBlob Foto;
    TObjectList<TItemTeste> Itens;
    // Outros and Principal are plain pointers to objects owned elsewhere, unlike Itens, which is
    // part of the entity. Whoever sets them must keep the targets alive while they are in use.
    TObjectList<TItemTeste>* Outros = nullptr;
    TItemTeste* Principal = nullptr;
    // An ordinary member that the description declares read-only: C++ code can assign it, but a
    // write through its property is refused.
    int32_t Versao = 3;

    QString Rotulo() const { return rotulo_; }
    // The change to upper case makes the setter visible to the tests: writing "abc" through the
    // property and reading "ABC" back shows that the write came this way.
    void SetRotulo(const QString& v) { rotulo_ = v.toUpper(); }
    int32_t Dobro() const { return Codigo * 2; }

private:
    QString rotulo_;
};

// The description is a function-local static, built on the first call and returned by reference
// from then on. Tests compare its address, so there must be only one instance.
const ClassInfo& TItemTeste::StaticClassInfo()
{
    static const ClassInfo info = ClassBuilder<TItemTeste>("DTO.ItemTeste.TItemTeste")
                                      .attr(Tabela{"item", "", "i"})
                                      .prop("Codigo", &TItemTeste::Codigo, Campo("codigo", ""), PKPg)
                                      .prop("Nome", &TItemTeste::Nome, Campo("nome", ""))
                                      .build();
    return info;
}

const ClassInfo& TPedidoTeste::StaticClassInfo()
{
    // Several attributes are repeated on purpose: two Tabela, two FormatField and two AliasCampo.
    // The tests expect the first of each to count, so the order of the arguments matters here.
    static const ClassInfo info =
        ClassBuilder<TPedidoTeste>("DTO.PedidoTeste.TPedidoTeste")
            .attr(Tabela{"Pedido", "ws_pedidos", "p"}, RelacionamentoPg{" left join cliente c on c.codcliente = p.codcliente "},
                  Tabela{"outra", "outra", "o"})
            .prop("Codigo", &TPedidoTeste::Codigo, Campo("codpedido", "id"), PKPg | PKMy, AutoIncMy)
            .prop("Grande", &TPedidoTeste::Grande)
            .prop("Valor", &TPedidoTeste::Valor, FormatField(10, 4), Campo("valor", "valor"), FormatField(5, 1))
            .prop("Preco", &TPedidoTeste::Preco)
            .prop("Ativo", &TPedidoTeste::Ativo, BooleanFalseNull)
            .prop("Nome", &TPedidoTeste::Nome, Campo("nome", "nome", "c"), AliasCampo("cliente"), AliasCampo("outro"),
                  CampoJoinPg, IgnoreMy)
            .prop("Dia", &TPedidoTeste::Dia)
            .prop("Hora", &TPedidoTeste::Hora)
            .prop("Momento", &TPedidoTeste::Momento)
            .prop("NInt", &TPedidoTeste::NInt)
            .prop("NInt64", &TPedidoTeste::NInt64)
            .prop("NDouble", &TPedidoTeste::NDouble)
            .prop("NCurrency", &TPedidoTeste::NCurrency)
            .prop("NBool", &TPedidoTeste::NBool)
            .prop("NTexto", &TPedidoTeste::NTexto)
            .prop("NDia", &TPedidoTeste::NDia)
            .prop("NHora", &TPedidoTeste::NHora)
            .prop("NMomento", &TPedidoTeste::NMomento)
            .prop("Foto", &TPedidoTeste::Foto, FotoBytea)
            .prop("Itens", &TPedidoTeste::Itens, IgnorePg | IgnoreMy)
            .prop("Outros", &TPedidoTeste::Outros, IgnorePg | IgnoreMy)
            .prop("Principal", &TPedidoTeste::Principal, IgnorePg | IgnoreMy)
            .prop("Rotulo", &TPedidoTeste::Rotulo, &TPedidoTeste::SetRotulo)
            .propReadOnly("Dobro", &TPedidoTeste::Dobro)
            .propReadOnly("Versao", &TPedidoTeste::Versao)
            .build();
    return info;
}

TEST(ClassInfo, NamesAndClassAttributes)
{
    const ClassInfo& info = TPedidoTeste::StaticClassInfo();
    EXPECT_EQ(info.qualifiedName(), QStringLiteral("DTO.PedidoTeste.TPedidoTeste"));
    EXPECT_EQ(info.name(), QStringLiteral("TPedidoTeste"));
    ASSERT_NE(info.tabela(), nullptr);
    EXPECT_EQ(info.tabela()->NamePg, QStringLiteral("Pedido")); // the first Tabela counts, kept as written
    EXPECT_EQ(info.tabela()->Alias, QStringLiteral("p"));
    ASSERT_NE(info.relacionamentoPg(), nullptr);
    EXPECT_EQ(info.relacionamentoMy(), nullptr);
    EXPECT_EQ(TItemTeste::StaticClassInfo().relacionamentoPg(), nullptr);
    TPedidoTeste p;
    // Asked through a base reference, the entity must still answer with the description of its
    // real class, and with the very same object, not an equal copy.
    const TvtEntidade& base = p;
    EXPECT_EQ(&base.classInfo(), &info);
}

TEST(ClassInfo, PropertiesInDeclarationOrderWithTheirKinds)
{
    // Rows are matched with the properties by position, so a property added to or moved in the
    // description needs the same change here.
    const struct {
        const char* name;
        ValueKind kind;
        bool writable;
    } expected[] = {
        {"Codigo", ValueKind::Int32, true}, {"Grande", ValueKind::Int64, true},
        {"Valor", ValueKind::Double, true}, {"Preco", ValueKind::Currency, true},
        {"Ativo", ValueKind::Boolean, true}, {"Nome", ValueKind::String, true},
        {"Dia", ValueKind::Date, true}, {"Hora", ValueKind::Time, true},
        {"Momento", ValueKind::DateTime, true}, {"NInt", ValueKind::NullableInt32, true},
        {"NInt64", ValueKind::NullableInt64, true}, {"NDouble", ValueKind::NullableDouble, true},
        {"NCurrency", ValueKind::NullableCurrency, true}, {"NBool", ValueKind::NullableBoolean, true},
        {"NTexto", ValueKind::NullableString, true}, {"NDia", ValueKind::NullableDate, true},
        {"NHora", ValueKind::NullableTime, true}, {"NMomento", ValueKind::NullableDateTime, true},
        {"Foto", ValueKind::Blob, true}, {"Itens", ValueKind::ObjectList, true},
        {"Outros", ValueKind::ObjectListRef, true}, {"Principal", ValueKind::Object, true},
        {"Rotulo", ValueKind::String, true}, {"Dobro", ValueKind::Int32, false},
        {"Versao", ValueKind::Int32, false},
    };
    const auto& props = TPedidoTeste::StaticClassInfo().properties();
    // Has to be an ASSERT: the loop below uses the same index for both arrays and would run past
    // the shorter one if the sizes differed.
    ASSERT_EQ(props.size(), std::size(expected));
    for (size_t i = 0; i < props.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(props[i].name(), QLatin1String(expected[i].name));
        EXPECT_EQ(props[i].kind(), expected[i].kind);
        EXPECT_EQ(props[i].writable(), expected[i].writable);
        EXPECT_EQ(props[i].index(), int(i));
    }
    EXPECT_EQ(NullableInnerKind(ValueKind::NullableDate), ValueKind::Date);
    EXPECT_TRUE(IsNullableKind(ValueKind::NullableString));
    EXPECT_FALSE(IsNullableKind(ValueKind::Blob));
    EXPECT_TRUE(IsObjectKind(ValueKind::ObjectListRef));
}

TEST(ClassInfo, FirstAttributeOfEachKindCounts)
{
    const ClassInfo& info = TPedidoTeste::StaticClassInfo();
    // Names are looked up without regard to case: "valor" finds "Valor" here, and "CODIGO" finds
    // "Codigo" below.
    const PropInfo* valor = info.property(u"valor");
    ASSERT_NE(valor, nullptr);
    ASSERT_NE(valor->formatField(), nullptr);
    EXPECT_EQ(valor->formatField()->MaxSize, 10);
    EXPECT_EQ(valor->formatField()->Precision, 4);
    // The first FormatField(10, 4) means ten digits in all, four of them decimals, so the mask has
    // 10 - 4 = 6 zeros before the point and 4 after it.
    EXPECT_EQ(valor->formatField()->GetNumericMask(), QStringLiteral("000000.0000"));

    const PropInfo* nome = info.property(u"Nome");
    ASSERT_NE(nome->aliasCampo(), nullptr);
    EXPECT_EQ(nome->aliasCampo()->Alias, QStringLiteral("cliente"));
    EXPECT_TRUE(nome->has(CampoJoinPg));
    EXPECT_TRUE(nome->has(IgnoreMy));
    EXPECT_FALSE(nome->has(IgnorePg));

    const PropInfo* codigo = info.property(u"CODIGO");
    // Flags add up, unlike the other attributes: PKPg and PKMy came in one argument and AutoIncMy
    // in another, and all three are present.
    EXPECT_TRUE(codigo->has(PKPg | PKMy));
    EXPECT_TRUE(codigo->has(AutoIncMy));
    EXPECT_FALSE(codigo->has(AutoIncPG));
    EXPECT_EQ(codigo->campo()->NameMy, QStringLiteral("id"));
    // A property declared through prop without a Campo has no column at all; its name is not used
    // as a default, as it is with VT_PROP.
    EXPECT_EQ(info.property(u"Grande")->campo(), nullptr);
    EXPECT_EQ(info.property(u"Grande")->flags(), Flags());
    EXPECT_EQ(info.property(u"nada"), nullptr);
}

TEST(Attributes, CampoAndFormatField)
{
    // A single alias serves both servers: "f" gives "f" and "f". A fourth argument sets the MySQL
    // alias apart, so "cid", "c" gives one to each side, and an empty third argument leaves
    // PostgreSQL without an alias.
    const struct {
        Campo campo;
        const char* aliasPg;
        const char* aliasMy;
    } cases[] = {
        {Campo("nome", "nome", "f"), "f", "f"},
        {Campo("cidade", "UF", "cid", "c"), "cid", "c"},
        {Campo("a", "a", "", "m"), "", "m"},
        {Campo("a", "a"), "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.campo.AliasPg, QLatin1String(c.aliasPg));
        EXPECT_EQ(c.campo.AliasMy, QLatin1String(c.aliasMy));
    }
    // The fifth argument must not shift the others: NameMy is still the second.
    EXPECT_EQ(Campo("NomePg", "NomeMy", "", "", "json").NameMy, QStringLiteral("NomeMy"));
    EXPECT_EQ(FormatField(10, 4).GetNumericMask(), QStringLiteral("000000.0000"));
    // With a precision of 0 the mask keeps its point after the five zeros.
    EXPECT_EQ(FormatField(5, 0).GetNumericMask(), QStringLiteral("00000."));
    // From {2, 5, 9} the smallest size becomes 2 and the largest 9; the 5 in between has no effect
    // on either.
    const FormatField range = FormatField::FromRange({2, 5, 9});
    EXPECT_EQ(range.MinSize, 2);
    EXPECT_EQ(range.MaxSize, 9);
    EXPECT_EQ(FormatField(QStringLiteral("999")).Mask, QStringLiteral("999"));
}

TEST(PropInfo, ValuesThroughVariants)
{
    const ClassInfo& info = TPedidoTeste::StaticClassInfo();
    // The entity is made from the description alone and held by its base type, as generic code
    // would do it.
    const std::unique_ptr<TvtEntidade> entity = info.create();
    // A date is a count of days, so adding 0.5 to it means noon on that day; the Momento row
    // relies on this.
    const double may17 = EncodeDate(2024, 5, 17);
    // Each row writes in and expects to read out. The two differ where the property converts: "12"
    // becomes the number 12, and 1.25 becomes a Currency with the raw value 12500, counted in
    // ten-thousandths. For NInt, null and an unassigned Variant both read back as null, while 0
    // stays 0; likewise an empty NTexto stays an empty text and does not turn into null.
    const struct {
        const char* name;
        Variant in;
        Variant out;
    } cases[] = {
        {"Codigo", Variant("12"), Variant(12)},
        {"Grande", Variant(int64_t(1) << 40), Variant(int64_t(1) << 40)},
        {"Valor", Variant(2.5), Variant(2.5)},
        {"Preco", Variant(1.25), Variant(Currency::fromRaw(12500))},
        {"Ativo", Variant(true), Variant(true)},
        {"Nome", Variant("abc"), Variant("abc")},
        {"Dia", Variant(may17), Variant(TDateTime(may17))},
        {"Hora", Variant(0.5), Variant(TDateTime(0.5))},
        {"Momento", Variant(TDateTime(may17 + 0.5)), Variant(TDateTime(may17 + 0.5))},
        {"NInt", Variant(0), Variant(0)},
        {"NInt", Variant::null(), Variant::null()},
        {"NInt", Variant(), Variant::null()},
        {"NInt64", Variant(5), Variant(int64_t(5))},
        {"NDouble", Variant(1.5), Variant(1.5)},
        {"NCurrency", Variant(2), Variant(Currency::fromRaw(20000))},
        {"NBool", Variant(false), Variant(false)},
        {"NTexto", Variant(""), Variant("")},
        {"NDia", Variant(TDateTime(may17)), Variant(may17)},
        {"NHora", Variant(0.25), Variant(0.25)},
        {"NMomento", Variant(TDateTime(may17)), Variant(TDateTime(may17))},
        {"Foto", Variant(QByteArray("xyz")), Variant(QByteArray("xyz"))},
        {"Rotulo", Variant("abc"), Variant("ABC")},
    };
    // The rows share one entity and run in order, and the checks after the loop depend on what
    // they left behind, such as Codigo being 12.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PropInfo* p = info.property(QLatin1String(c.name));
        ASSERT_NE(p, nullptr);
        p->setValue(*entity, c.in);
        EXPECT_EQ(p->getValue(*entity), c.out);
    }
    const auto& pedido = static_cast<const TPedidoTeste&>(*entity);
    EXPECT_EQ(pedido.Codigo, 12);
    // As text, the blob is Base64: the three bytes of "xyz" give the four characters "eHl6".
    EXPECT_EQ(pedido.Foto.ToString(), QStringLiteral("eHl6"));
    // Dobro has no storage of its own; its getter doubles the 12 written to Codigo in the first
    // row.
    EXPECT_EQ(info.property(u"Dobro")->getValue(*entity), Variant(24));
}

TEST(PropInfo, RefusedWrites)
{
    const ClassInfo& info = TPedidoTeste::StaticClassInfo();
    TPedidoTeste p;
    p.Codigo = 5;
    // A plain integer has no way to hold null, and "abc" is not a number, so both conversions
    // throw before the member is touched and Codigo keeps its 5.
    EXPECT_THROW(info.property(u"Codigo")->setValue(p, Variant::null()), EVariantTypeCastError);
    EXPECT_THROW(info.property(u"Codigo")->setValue(p, Variant("abc")), EVariantTypeCastError);
    EXPECT_EQ(p.Codigo, 5);
    // Three properties refuse a write for different reasons: Versao is a member declared
    // read-only, Dobro has only a getter, and Itens is a list, which no Variant can stand for.
    EXPECT_THROW(info.property(u"Versao")->setValue(p, Variant(1)), Exception);
    EXPECT_THROW(info.property(u"Dobro")->setValue(p, Variant(1)), Exception);
    EXPECT_THROW(info.property(u"Itens")->setValue(p, Variant(1)), Exception);
    EXPECT_EQ(p.Versao, 3);
    // Reading a list as a value does not throw, unlike writing it; it gives an empty Variant.
    EXPECT_TRUE(info.property(u"Itens")->getValue(p).isEmpty());
}

TEST(PropInfo, TypedMemberAccess)
{
    const ClassInfo& info = TPedidoTeste::StaticClassInfo();
    TPedidoTeste p;
    // valuePtr returns the address of the member itself, so writing through it changes the entity
    // directly, with no Variant in between.
    Nullable<int32_t>* n = info.property(u"NInt")->valuePtr<Nullable<int32_t>>(p);
    ASSERT_EQ(n, &p.NInt);
    *n = 4;
    EXPECT_EQ(p.NInt.GetValue(), 4);
    // The type must match exactly: int32_t is not accepted for a Nullable<int32_t>. For Rotulo a
    // pointer would let a caller skip SetRotulo and its change to upper case, so null is returned.
    // Callers must test the result before using it.
    EXPECT_EQ(info.property(u"NInt")->valuePtr<int32_t>(p), nullptr);  // wrong type
    EXPECT_EQ(info.property(u"Rotulo")->valuePtr<QString>(p), nullptr); // behind a setter
    EXPECT_EQ(info.property(u"Foto")->valuePtr<TBlob>(p), &p.Foto);
}

TEST(ClassInfo, CreateRunsTheConstructorAndListsHoldEntities)
{
    const ClassInfo& info = TPedidoTeste::StaticClassInfo();
    std::unique_ptr<TvtEntidade> made = info.create();
    EXPECT_TRUE(info.describes(*made));
    EXPECT_EQ(static_cast<TPedidoTeste&>(*made).Nome, QStringLiteral("novo"));

    const PropInfo* itens = info.property(u"Itens");
    // Element classes are compared by address, which works because StaticClassInfo returns the
    // same object on each call.
    EXPECT_EQ(itens->elementClass(), &TItemTeste::StaticClassInfo());
    TEntityList* list = itens->list(*made);
    ASSERT_NE(list, nullptr);
    // The list knows its element type, so generic code can add an item without naming TItemTeste.
    // The returned reference is to the element inside the list, as the read through
    // pedido.Itens[0] shows.
    TvtEntidade& first = list->appendNew();
    info.property(u"Itens")->elementClass()->property(u"Nome")->setValue(first, Variant("x"));
    EXPECT_EQ(list->size(), 1);
    auto& pedido = static_cast<TPedidoTeste&>(*made);
    EXPECT_EQ(pedido.Itens[0].Nome, QStringLiteral("x"));
    // info.create makes a TPedidoTeste, which does not belong in a list of TItemTeste. The refusal
    // must leave the list as it was, with one element.
    EXPECT_THROW(list->append(info.create()), Exception);
    EXPECT_EQ(list->size(), 1);

    // Lists and objects the entity does not own: null until someone puts them there.
    EXPECT_EQ(info.property(u"Outros")->list(pedido), nullptr);
    EXPECT_EQ(info.property(u"Principal")->object(pedido), nullptr);
    // These locals stand in for objects owned elsewhere. They are declared after made and so are
    // destroyed before it, which is why the pointers are set back to null at the end of the test.
    TObjectList<TItemTeste> outros;
    outros.Add(std::make_unique<TItemTeste>());
    TItemTeste principal;
    pedido.Outros = &outros;
    pedido.Principal = &principal;
    EXPECT_EQ(info.property(u"Outros")->list(pedido), &outros);
    EXPECT_EQ(info.property(u"Outros")->elementClass(), &TItemTeste::StaticClassInfo());
    EXPECT_EQ(info.property(u"Principal")->object(pedido), &principal);
    EXPECT_EQ(info.property(u"Principal")->elementClass(), &TItemTeste::StaticClassInfo());

    int count = 0;
    // The typed list iterates as TItemTeste, and the item added through the generic interface is
    // seen here too.
    for (TItemTeste& item : pedido.Itens) {
        EXPECT_EQ(item.Nome, QStringLiteral("x"));
        ++count;
    }
    EXPECT_EQ(count, 1);
    pedido.Outros = nullptr; // the entity does not free what it does not own
    pedido.Principal = nullptr;
}

TEST(ClassInfo, CopyValuesLeavesChildrenAlone)
{
    const ClassInfo& info = TPedidoTeste::StaticClassInfo();
    // The lists start with different sizes, one item in from and two in to. A final count of 2
    // shows that the copy neither replaced the target's children, which would give 1, nor appended
    // to them, which would give 3.
    TPedidoTeste from, to;
    from.Codigo = 7;
    from.NTexto = QStringLiteral("t");
    from.SetRotulo(QStringLiteral("r"));
    from.Foto.SetBytes("abc");
    // Versao is read-only for setValue, yet copyValues is expected to carry the 9 across.
    from.Versao = 9;
    from.Itens.Add(std::make_unique<TItemTeste>());
    to.Itens.Add(std::make_unique<TItemTeste>());
    to.Itens.Add(std::make_unique<TItemTeste>());
    info.copyValues(from, to);
    EXPECT_EQ(to.Codigo, 7);
    EXPECT_EQ(to.NTexto, Nullable<QString>(QStringLiteral("t")));
    EXPECT_EQ(to.Rotulo(), QStringLiteral("R"));
    EXPECT_EQ(to.Foto.ToBytes(), QByteArray("abc"));
    EXPECT_EQ(to.Versao, 9);
    EXPECT_EQ(to.Itens.Count(), 2);
    TItemTeste other;
    // Both arguments must be of the described class; a TItemTeste as target throws.
    EXPECT_THROW(info.copyValues(from, other), Exception);
}

// Exists for the test below, which assembles its own description. The one returned by
// StaticClassInfo stays without properties.
class TDuplicada : public TvtEntidade {
    VT_ENTITY(TDuplicada)
public:
    int32_t A = 0;
};

const ClassInfo& TDuplicada::StaticClassInfo()
{
    static const ClassInfo info = ClassBuilder<TDuplicada>("T.TDuplicada").build();
    return info;
}

TEST(ClassBuilder, RefusesTheSameNameTwice)
{
    // "A" and "a" count as the same name, in keeping with a lookup that ignores case. The second
    // prop call is what throws, since build is never reached.
    EXPECT_THROW(ClassBuilder<TDuplicada>("T.TDuplicada").prop("A", &TDuplicada::A).prop("a", &TDuplicada::A),
                 Exception);
}

// The member-named form: the property takes the member's name, each side's column its
// lower case unless a Campo names that side; lists get no column.
class TPorMembro : public TvtEntidade {
    VT_ENTITY(TPorMembro)
public:
    int32_t Codigo = 0;
    QString Nome_Curto;
    QString Apelido;
    int32_t Grupo = 0;
    TObjectList<TItemTeste> Itens;
};

const ClassInfo& TPorMembro::StaticClassInfo()
{
    // Shows each way of naming a column: both sides given, none given, only MySQL given, and only
    // PostgreSQL given. An empty name in Campo asks for the default on that side.
    static const ClassInfo info = ClassBuilder<TPorMembro>("T.TPorMembro")
                                      .VT_PROP(TPorMembro, Codigo, Campo("codigo", "id"), PKPg | PKMy)
                                      .VT_PROP(TPorMembro, Nome_Curto, FormatField(30, 0))
                                      .VT_PROP(TPorMembro, Apelido, Campo("", "alias", "p"))
                                      .VT_PROP(TPorMembro, Grupo, Campo("codgrupo", ""))
                                      .VT_PROP(TPorMembro, Itens, IgnorePg | IgnoreMy)
                                      .build();
    return info;
}

TEST(ClassBuilder, MemberNamedPropertiesTakeTheirColumnsFromTheName)
{
    // The columns expected for each property. Apelido names only its MySQL column and gets
    // "apelido" from the member on PostgreSQL; Grupo is the reverse, "codgrupo" against the
    // default "grupo".
    struct Caso {
        const char* prop;
        const char* pg;
        const char* my;
    } casos[] = {
        {"Codigo", "codigo", "id"},
        {"Nome_Curto", "nome_curto", "nome_curto"},
        {"Apelido", "apelido", "alias"},
        {"Grupo", "codgrupo", "grupo"},
    };
    const ClassInfo& info = TPorMembro::StaticClassInfo();
    // Five properties against four rows above: Itens is a list without a column and is checked
    // separately at the end.
    ASSERT_EQ(info.properties().size(), 5u);
    for (const Caso& c : casos) {
        const PropInfo* p = info.property(QString::fromLatin1(c.prop));
        // Guards the dereferences below: a property that is not found, or has no Campo, ends the
        // test here instead of crashing it.
        ASSERT_TRUE(p && p->campo()) << c.prop;
        EXPECT_EQ(p->name(), QString::fromLatin1(c.prop));
        EXPECT_EQ(p->campo()->NamePg, QString::fromLatin1(c.pg)) << c.prop;
        EXPECT_EQ(p->campo()->NameMy, QString::fromLatin1(c.my)) << c.prop;
    }
    EXPECT_TRUE(info.property("Codigo")->has(PKPg | PKMy));
    EXPECT_EQ(info.property("Nome_Curto")->formatField()->MaxSize, 30);
    // The alias is kept although the PostgreSQL name beside it was left empty and filled in from
    // the member.
    EXPECT_EQ(info.property("Apelido")->campo()->AliasMy, "p");
    EXPECT_EQ(info.property("Itens")->kind(), ValueKind::ObjectList);
    EXPECT_EQ(info.property("Itens")->campo(), nullptr);
}

} // namespace
