#include "GeradorECF.h"

#include <PastaPrograma.h>
#include <Sql.h>

QString ArquivoConfiguracaoECF()
{
    return plat::CaminhoPrograma(QStringLiteral("CONF/CONFIGURACAO.XML"));
}

TECF::TECF(const QString& arquivoConfig, QObject* AOwner) : TVOZaECF(AOwner)
{
    Q_UNUSED(arquivoConfig);
}

GerarECF::GerarECF(plat::Conexao* conexao, const QString& arquivoConfig)
    : m_conexao(conexao), m_arquivoConfig(arquivoConfig.isEmpty() ? ArquivoConfiguracaoECF() : arquivoConfig)
{
}

GerarECF::~GerarECF() = default;

plat::Conexao& GerarECF::conexao() const
{
    return *plat::Conexao::ouPrincipal(m_conexao);
}

bool GerarECF::Emitir(int, int)
{
    return false;
}

bool GerarECF::EmitirECF(int&, QString& Mensagem)
{
    Mensagem.clear();
    return false;
}

bool GerarECF::Cancelar(int, int)
{
    return false;
}

bool GerarECF::addProduto(const QString&, const QString&, const QString&, const plat::Decimal&, const plat::Decimal&,
                          const plat::Decimal&, const QString&, const plat::Decimal&)
{
    return false;
}

bool GerarECF::addFormasPagto(const plat::Decimal&, const QString&, const QString&, bool, int)
{
    return false;
}

bool GerarECF::VerificaAliquotasCadastradas(QString& mensagem)
{
    mensagem.clear();
    return false;
}

bool GerarECF::VerificaFormasPagamentoCadastradas(QString& mensagem)
{
    mensagem.clear();
    return false;
}

void GerarECF::CarregarDadosVenda(plat::Consulta&, plat::Consulta&, plat::Consulta&) {}
