#pragma once
// The Orvalis schema's upgrade scripts as the main data module carries them:
// an ordered list of scripts, each with a version number and notes. Nothing in
// this program runs them; the list is only loaded with the data module and
// freed with it. The stored list holds 984 positions, of which this program
// carries the text of two (the accent-stripping function and the last
// settings column); the texts of the others belong to the Orvalis schema's
// own upgrades and are not part of this program, so those positions are empty.
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TAtualizacaoBanco;

// One script.
class TSql {
public:
    int32_t VarsaoBanco = 0;  // sic: the stored property's name
    QStringList Observacoes;  // notes
    QStringList SQL;          // the script, line by line
};

// The ordered scripts of one component; copying copies every script.
class TSqlS {
public:
    explicit TSqlS(TAtualizacaoBanco* Owner = nullptr) : FOwner(Owner) {}
    TSqlS(const TSqlS& outra);
    TSqlS& operator=(const TSqlS& outra);

    // A new empty script at the end.
    TSql& Add();
    // The script at a 0-based position; out of range raises.
    TSql& SQLBanco(int Index);
    const TSql& SQLBanco(int Index) const;
    int Count() const { return int(FItens.size()); }
    TAtualizacaoBanco* Owner() const { return FOwner; }

private:
    TAtualizacaoBanco* FOwner;
    std::vector<std::unique_ptr<TSql>> FItens;
};

class TAtualizacaoBanco {
public:
    TAtualizacaoBanco();
    TAtualizacaoBanco(const TAtualizacaoBanco&) = delete;
    TAtualizacaoBanco& operator=(const TAtualizacaoBanco&) = delete;

    TSqlS& ListaAtualizacoes() { return FLista; }
    const TSqlS& ListaAtualizacoes() const { return FLista; }
    // Copies the given scripts; the given list stays the caller's.
    void SetListaAtualizacoes(const TSqlS& Lista);

    // One text per script, in order: its lines each followed by CR LF (an
    // empty script gives an empty text). The caller owns the list.
    std::unique_ptr<QStringList> TotasAtualizacoes() const;

    // The stored list (984 positions) read into this component.
    void CarregarListaGuardada();
    static constexpr int kScriptsGuardados = 984;

private:
    TSqlS FLista{this};
};
