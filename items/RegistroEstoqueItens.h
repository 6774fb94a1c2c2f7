#pragma once
// The item kinds this library holds, registered as the stock exit's adapters.
// Static libraries drop objects that nothing references, so this is an
// explicit call: the program body makes it at start, before any thread runs,
// and so does every test or benchmark program that moves an item's stock.

void RegistrarAdaptadoresEstoque();
