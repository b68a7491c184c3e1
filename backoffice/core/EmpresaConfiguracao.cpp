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
    plat::Consulta q(m_conexao);
    q.definirSQL(QStringLiteral("select c.cid_001, ci.cid_002, c.cep_004 from ceps c "
                                "left join cidades ci on ci.cid_001 = c.cid_001 "
                                "where c.cep_002 = :cep order by c.cep_001 limit 1"));
    q.parametro(QStringLiteral("cep"), cep);
    q.abrir();
    if (q.vazia())
        return std::nullopt;
    return TCep{q.inteiro(QStringLiteral("cid_001")), q.texto(QStringLiteral("cid_002")), q.texto(QStringLiteral("cep_004"))};
}

std::optional<TEmpresaConfiguracao::TCidade> TEmpresaConfiguracao::BuscarCidade(int cid_001) const
{
    plat::Consulta q(m_conexao);
    q.definirSQL(QStringLiteral("select ci.cid_002, ci.cid_003 as cod_ibge, e.est_003, p.pai_002 from cidades ci "
                                "left join estados e on e.est_001 = ci.est_001 "
                                "left join paises p on p.pai_001 = e.pai_001 where ci.cid_001 = :id"));
    q.parametro(QStringLiteral("id"), cid_001);
    q.abrir();
    if (q.vazia())
        return std::nullopt;
    return TCidade{q.texto(QStringLiteral("cid_002")), q.texto(QStringLiteral("est_003")),
                   q.texto(QStringLiteral("pai_002")), q.texto(QStringLiteral("cod_ibge"))};
}

std::optional<QString> TEmpresaConfiguracao::BuscarContaPagar(int id_conta) const
{
    plat::Consulta q(m_conexao);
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
    if (!ColunasNumeracao().contains(coluna))
        throw plat::Erro(QStringLiteral("Coluna de numeração desconhecida: %1.").arg(coluna));
    plat::Consulta q(m_conexao);
    q.definirSQL(QStringLiteral("select coalesce(%1, 0) as n from empresas where emp_001 = :emp")
                     .arg(plat::IdentificadorSQL(coluna)));
    q.parametro(QStringLiteral("emp"), m_empresa);
    q.abrir();
    return q.vazia() ? 0 : q.inteiro(QStringLiteral("n"));
}

void TEmpresaConfiguracao::Gravar(const QMap<QString, QVariant>& alteracoes, const QMap<QString, int>& esperados)
{
    if (alteracoes.isEmpty())
        return;
    plat::Transacao t(m_conexao);
    m_registro.travar();
    for (const QString& coluna : ColunasNumeracao()) {
        if (!alteracoes.contains(coluna))
            continue;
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
    } catch (...) {
        // The values stay as typed on the form; the record goes back to what was read.
        m_registro.cancelar();
        throw;
    }
    t.confirmar();
}
