#pragma once
// The entity classes linked into the process. VT_ENTITY registers each class before
// main(), with the header that declares it, so a new entity cannot be left out; its
// description is built only when asked for. A static library brings only the units
// something references: a program that must see every entity of a library links it
// whole.

#include <QString>
#include <vector>

namespace vt {

class ClassInfo;

struct EntityType {
    const ClassInfo& (*describe)(); // the class's StaticClassInfo(): builds the description once
    QString header;                 // the header where VT_ENTITY stands, as the compiler found it
};

// Called by VT_ENTITY; answers true so it can start a static member.
bool RegisterEntityType(const ClassInfo& (*describe)(), const char* header);
// Every class registered so far, in registration order.
std::vector<EntityType> EntityTypes();

} // namespace vt
