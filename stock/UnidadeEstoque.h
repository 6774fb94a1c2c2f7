#pragma once
// The unit of work of the stock engine's steps (a balance move, a production, an
// item's movement): a joining unit of work (vtUnidadeConjunta.h) whose caught
// failure says the stock movement was undone.

#include "vtUnidadeConjunta.h"

class TUnidadeEstoque : public vt::TUnidadeConjunta {
public:
    TUnidadeEstoque();
};
