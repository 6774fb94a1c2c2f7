// Arbitrary text into the JSON reader. It must never crash or hang; what it accepts it
// must write back as text it reads again to the same text; and filling an entity from
// any text either works, answers false, or raises one of the framework's exceptions.
#include "JsonEntities.h"
#include "vtJson.builders.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    vt::TJsonData parsed;
    if (parsed.FromJson(text)) {
        const QString once = parsed.ToJson();
        vt::TJsonData again;
        if (!again.FromJson(once) || again.ToJson() != once)
            std::abort();
    }

    jsontest::TTodos entity; // every kind of value, an owned list, a list and an entity held
    vt::TObjectList<TOpcoesItens> opcoes;
    jsontest::TAcrescimo principal;
    entity.Opcoes = &opcoes;
    entity.Principal = &principal;
    try {
        vt::TvtJsonObject::JsonToObject(&entity, text);
        (void)vt::TvtJsonObject::ObjectToJson(&entity, false);
        vt::TObjectList<jsontest::TAcrescimo> list;
        vt::TvtJsonObject::JsonToObject(&list, text);
    } catch (const vt::Exception&) {
        // a value that could not be stored or read: reported, not a fault
    }
    return 0;
}
