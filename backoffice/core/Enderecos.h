#pragma once
// The addresses of the company, the customers and the suppliers: the postal codes of `ceps` (which
// starts empty: the national base is not public, so the registers add the codes their users type),
// and the cities of `cidades` looked up by id or by name. Each takes the connection (the main one
// when none is given).
#include <Sql.h>

#include <QList>
#include <QString>

namespace cadastro {

// The eight digits of a postal code typed with or without its punctuation; empty when the text
// has not exactly eight digits.
QString DigitosCEP(const QString& cep);
// "99999-999" for a code of eight digits; any other text as typed (trimmed).
QString FormatarCEP(const QString& cep);

// A postal code of the reference table with its city and state.
struct TEnderecoCEP {
    bool achado = false;
    QString cep, logradouro, bairro, cidade, uf;
    int id_cidade = 0;
};
// The code of the same digits, however either side was punctuated; a text without eight digits
// is matched as typed.
TEnderecoCEP BuscarCEP(const QString& cep, plat::Conexao* c = nullptr);

// What a register adds to `ceps` when it saves an address whose code is not there yet, so that the
// next address of that code gets its street, district and city.
struct TNovoCEP {
    QString cep, logradouro, bairro;
    int id_cidade = 0;
};
// Adds the code, inside the caller's transaction, when it has eight digits, a street and a city and
// no code of the same digits is in the table; true when it added it. The key is drawn under the
// table's key lock, held to the end of the transaction, and the code is looked for under it too:
// two terminals saving the same new code add it once.
bool GuardarCEP(plat::Conexao& c, const TNovoCEP& novo);

// The record picker's query of the postal codes (code, street, district, city, state, country) and
// the condition that starts it at the codes beginning with the typed digits (none: every code).
QString SqlBuscaCEP();
QString FiltroBuscaCEP(const QString& digitado);
// Whether the picker started at the typed code would list anything.
bool ExisteCEPParaBusca(const QString& digitado, plat::Conexao* c = nullptr);
// What the CEP search says when it would list nothing.
QString MensagemCEPNaoEncontrado(const QString& digitado);

struct TCidade {
    bool achada = false;
    QString nome, uf, pais, ibge;
};
TCidade BuscarCidade(int id_cidade, plat::Conexao* c = nullptr);

// A city found by its name, with its state and IBGE code.
struct TCidadeEncontrada {
    int id = 0;
    QString nome, uf, ibge;
    // As the lists show it: "São Paulo - SP".
    QString rotulo() const;
};
// The cities whose name holds the typed text, case and accents aside ("sao paulo" finds
// "São Paulo"): the names equal to it first, then those beginning with it, then the others, each by
// name and state; at most `limite`. Nothing for a text under two characters.
QList<TCidadeEncontrada> ProcurarCidades(const QString& termo, int limite = 30, plat::Conexao* c = nullptr);

// The city whose name is the text, case and accents aside; the text may end with its state
// ("São Paulo - SP", "São Paulo/SP", "São Paulo (SP)"), which a name of several states needs.
struct TCidadePorNome {
    enum class Resultado { Nenhuma, Uma, Varias };
    Resultado resultado = Resultado::Nenhuma;
    TCidadeEncontrada cidade;  // when Uma
};
TCidadePorNome CidadePorNome(const QString& texto, plat::Conexao* c = nullptr);
// What the register says of a name of several cities.
QString MensagemCidadeAmbigua(const QString& texto);

}  // namespace cadastro
