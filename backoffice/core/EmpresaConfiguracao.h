#pragma once
// The logged-in company's row of `empresas` as the settings form edits it: read at show, looked up
// while typing, and written at confirm with only the columns the user changed. No lock is held
// while the form is open; the write takes a short row lock, and a numbering column another terminal
// moved since the opening is only overwritten when the user says so.
#include "Enderecos.h"

#include <Sql.h>

#include <QMap>
#include <QVariant>
#include <optional>

class TEmpresaConfiguracao {
public:
    explicit TEmpresaConfiguracao(plat::Conexao* c = nullptr);

    // Reads the company's row; false when there is none.
    bool abrir(int emp_001);
    bool aberta() const { return m_registro.estado() != plat::RegistroEditavel::Estado::Fechado; }
    int empresa() const { return m_empresa; }
    // The value read at opening (or at the last write).
    QVariant valor(const QString& coluna) const { return m_registro.valor(coluna); }

    struct TCep {
        int cid_001 = 0;
        QString cidade;
        QString endereco;
    };
    // The postal code, matched by its digits; nothing when it is not in `ceps`.
    std::optional<TCep> BuscarCep(const QString& cep) const;

    struct TCidade {
        QString nome;
        QString estado;
        QString pais;
        QString cod_ibge;
    };
    std::optional<TCidade> BuscarCidade(int cid_001) const;
    // The description of an active or inactive payable account (`b_pagar`) of this company.
    std::optional<QString> BuscarContaPagar(int id_conta) const;

    // The numbering columns whose change asks when another terminal moved them.
    static QStringList ColunasNumeracao();
    // The value the column holds now in the database (not locked).
    int NumeroAtual(const QString& coluna) const;

    // Writes the changed columns in one short transaction: the row is locked without waiting (a row
    // held elsewhere raises plat::ErroBanco with registroTravado()); a numbering column in
    // `alteracoes` whose stored value is no longer `esperados[coluna]` (the value the user was asked
    // about, or the one read at opening) refuses the write with plat::Erro, so a number issued in
    // between is never overwritten unasked. Nothing changed writes nothing. The address's postal
    // code, when `ceps` lacks it, is added in the same transaction (cadastro::GuardarCEP).
    void Gravar(const QMap<QString, QVariant>& alteracoes, const QMap<QString, int>& esperados = {},
                const cadastro::TNovoCEP& cep = {});

private:
    plat::Conexao* m_conexao;
    plat::RegistroEditavel m_registro;
    int m_empresa = 0;
};
