/*
 * Reads and saves one company's settings row, with the lookups its fields need. abrir loads the
 * row and remembers the company, which the account and numbering queries then use, so it must come
 * first. Gravar locks the row, compares the invoice numbers with those expected, and writes the
 * changed columns and the postal code in one transaction.
 */
#include "EmpresaConfiguracao.h"

#include <Abortar.h>

TEmpresaConfiguracao::TEmpresaConfiguracao(plat::Conexao* c)
    : m_conexao(plat::Conexao::ouPrincipal(c)), m_registro(QStringLiteral("empresas"), {QStringLiteral("emp_001")}, m_conexao)
{
}

bool TEmpresaConfiguracao::abrir(int emp_001)
{
    m_empresa = emp_001;
    return m_registro.abrir({emp_001});
}

std::optional<TEmpresaConfiguracao::TCep> TEmpresaConfiguracao::BuscarCep(const QString& cep) const
{
    const cadastro::TEnderecoCEP e = cadastro::BuscarCEP(cep, m_conexao);
    if (!e.achado)
        return std::nullopt;
    return TCep{e.id_cidade, e.cidade, e.logradouro};
}

std::optional<TEmpresaConfiguracao::TCidade> TEmpresaConfiguracao::BuscarCidade(int cid_001) const
{
    const cadastro::TCidade c = cadastro::BuscarCidade(cid_001, m_conexao);
    if (!c.achada)
        return std::nullopt;
    return TCidade{c.nome, c.uf, c.pais, c.ibge};
}

std::optional<QString> TEmpresaConfiguracao::BuscarContaPagar(int id_conta) const
{
    plat::Consulta q(m_conexao);
    // A null b_pagar counts as false, so an account never marked as payable is not found.
    q.definirSQL(QStringLiteral("select descricao from conta where id_empresa = :emp and id_conta = :id "
                                "and coalesce(b_pagar, false)"));
    q.parametro(QStringLiteral("emp"), m_empresa);
    q.parametro(QStringLiteral("id"), id_conta);
    q.abrir();
    if (q.vazia())
        return std::nullopt;
    return q.texto(QStringLiteral("descricao"));
}

QStringList TEmpresaConfiguracao::ColunasNumeracao()
{
    return {QStringLiteral("numero_nfce"), QStringLiteral("numero_nfe")};
}

int TEmpresaConfiguracao::NumeroAtual(const QString& coluna) const
{
    // The column name becomes part of the SQL text, since a parameter can carry just a value.
    // Names outside the numbering list are refused before the text is built.
    if (!ColunasNumeracao().contains(coluna))
        throw plat::Erro(QStringLiteral("Coluna de numeração desconhecida: %1.").arg(coluna));
    plat::Consulta q(m_conexao);
    q.definirSQL(QStringLiteral("select coalesce(%1, 0) as n from empresas where emp_001 = :emp")
                     .arg(plat::IdentificadorSQL(coluna)));
    q.parametro(QStringLiteral("emp"), m_empresa);
    q.abrir();
    return q.vazia() ? 0 : q.inteiro(QStringLiteral("n"));
}

void TEmpresaConfiguracao::Gravar(const QMap<QString, QVariant>& alteracoes, const QMap<QString, int>& esperados,
                                  const cadastro::TNovoCEP& cep)
{
    // With no changed column nothing is written, the postal code included.
    if (alteracoes.isEmpty())
        return;
    plat::Transacao t(m_conexao);
    // The lock must precede the number check; otherwise another terminal could issue a note
    // between the comparison and the write.
    m_registro.travar();
    for (const QString& coluna : ColunasNumeracao()) {
        if (!alteracoes.contains(coluna))
            continue;
        // If the caller gave no expected number, the record's own value is used. Expected 100 but
        // 101 in the table: the save stops, because writing would set the numbering back. Columns
        // not being changed are not compared.
        const int esperado = esperados.value(coluna, plat::VariantInteiro(m_registro.valor(coluna)));
        if (NumeroAtual(coluna) != esperado)
            throw plat::Erro(QStringLiteral("O número da última nota foi alterado em outro terminal durante a "
                                            "gravação. Confirme novamente."));
    }
    m_registro.editar();
    for (auto it = alteracoes.constBegin(); it != alteracoes.constEnd(); ++it)
        m_registro.definir(it.key(), it.value());
    try {
        m_registro.gravar();
        // Shares the transaction, so a failure here also undoes the company's row.
        cadastro::GuardarCEP(*m_conexao, cep);
    } catch (...) {
        // The values stay as typed on the form; the record goes back to what was read.
        m_registro.cancelar();
        throw;
    }
    t.confirmar();
}
