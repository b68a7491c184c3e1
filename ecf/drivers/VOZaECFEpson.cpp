// The Epson driver's protocol (frame, acknowledgement, reply, return codes, tags) and its
// activation, state, information and tables.
#include "VOZaECFEpson.h"

#include <VOZaDevice.h>
#include <VOZaECFTipos.h>

// --- the command and the reply ---

TVOZaECFEpsonComando::TVOZaECFEpsonComando() = default;

void TVOZaECFEpsonComando::SetComando(const QByteArray& Value)
{
    fsComando = Value;
}

void TVOZaECFEpsonComando::SetExtensao(const QByteArray& Value)
{
    fsExtensao = Value;
}

void TVOZaECFEpsonComando::AddParamString(const QByteArray& AString)
{
    fsParams.append(AString);
}

void TVOZaECFEpsonComando::AddParamInteger(qint64 AInteger)
{
    AddParamString(QByteArray::number(AInteger));
}

void TVOZaECFEpsonComando::AddParamDouble(const plat::Decimal& ADouble, int CasasDecimais)
{
    Q_UNUSED(ADouble);
    Q_UNUSED(CasasDecimais);
}

void TVOZaECFEpsonComando::AddParamBool(bool ABool)
{
    AddParamString(ABool ? "S" : "N");
}

void TVOZaECFEpsonComando::AddParamDateTime(const QDateTime& ADateTime, char Tipo)
{
    Q_UNUSED(ADateTime);
    Q_UNUSED(Tipo);
}

QByteArray TVOZaECFEpsonComando::FrameEnvio() const
{
    return {};
}

QByteArray TVOZaECFEpsonComando::FrameEnvioDLL() const
{
    return {};
}

TVOZaECFEpsonResposta::TVOZaECFEpsonResposta(TVOZaECFEpson* AOwner) : fsOwner(AOwner) {}

void TVOZaECFEpsonResposta::Limpa()
{
    fsResposta.clear();
    fsSeq = 0;
    fsStatusPrinter = 0;
    fsStatusFiscal = 0;
    fsRetorno.clear();
    fsParams.clear();
    fsChkSum.clear();
}

void TVOZaECFEpsonResposta::SetResposta(const QByteArray& Value)
{
    Limpa();
    fsResposta = Value;
}

QString TVOZaECFEpsonResposta::DescRetorno() const
{
    return {};
}

// --- the driver ---

TVOZaECFEpson::TVOZaECFEpson(QObject* AOwner)
    : TVOZaECFClass(AOwner),
      fsEpsonComando(std::make_unique<TVOZaECFEpsonComando>()),
      fsEpsonResposta(std::make_unique<TVOZaECFEpsonResposta>(this))
{
    fpDevice->SetBaud(38400);
    fpDevice->SetParity(pNone);
    fpDevice->SetStop(s1);
    fpDevice->SetData(8);
    fpDevice->SetHandShake(hsDTR_DSR);
    fpModeloStr = QStringLiteral("Epson");
    fpRFDID = QStringLiteral("EP");
    // The printer tells its width when it is activated.
    fpColunas = -1;
    fpMFD = true;
    fpTermica = true;
    fpIdentificaConsumidorRodape = true;
    fpPaginaDeCodigo = 850;
}

TVOZaECFEpson::~TVOZaECFEpson() = default;

void TVOZaECFEpson::AvaliaRetorno() {}

QByteArray TVOZaECFEpson::GetRet0906()
{
    return fsRet0906;
}

QByteArray TVOZaECFEpson::GetRet0907()
{
    return fsRet0907;
}

QByteArray TVOZaECFEpson::GetRet080A()
{
    return fsRet080A;
}

void TVOZaECFEpson::LimpaCache(bool Todos)
{
    Q_UNUSED(Todos);
}

void TVOZaECFEpson::LeConfiguracao() {}
void TVOZaECFEpson::LeIdentificacao() {}
void TVOZaECFEpson::Le0402() {}

QByteArray TVOZaECFEpson::CampoCache(const QByteArray& Cache, int Indice)
{
    Q_UNUSED(Cache);
    Q_UNUSED(Indice);
    return {};
}

plat::Decimal TVOZaECFEpson::ValorCache0906(int Indice)
{
    Q_UNUSED(Indice);
    return {};
}

QDateTime TVOZaECFEpson::DataHoraCache080A(int IndiceData)
{
    Q_UNUSED(IndiceData);
    return {};
}

QByteArray TVOZaECFEpson::EnviaComando_ECF(const QByteArray& cmd)
{
    return TVOZaECFClass::EnviaComando_ECF(cmd);
}

bool TVOZaECFEpson::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    return TVOZaECFClass::VerificaFimLeitura(Retorno, TempoLimite);
}

QByteArray TVOZaECFEpson::TraduzirTag(const QByteArray& ATag)
{
    return TVOZaECFClass::TraduzirTag(ATag);
}

QByteArray TVOZaECFEpson::TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo)
{
    return TVOZaECFClass::TraduzirTagBloco(ATag, Conteudo);
}

void TVOZaECFEpson::Ativar()
{
    TVOZaECFClass::Ativar();
}

void TVOZaECFEpson::Desativar()
{
    TVOZaECFClass::Desativar();
}

QDateTime TVOZaECFEpson::GetDataHora()
{
    return TVOZaECFClass::GetDataHora();
}

QString TVOZaECFEpson::GetNumCupom()
{
    return TVOZaECFClass::GetNumCupom();
}

QString TVOZaECFEpson::GetNumCRZ()
{
    return TVOZaECFClass::GetNumCRZ();
}

QString TVOZaECFEpson::GetNumCRO()
{
    return TVOZaECFClass::GetNumCRO();
}

QString TVOZaECFEpson::GetNumGNF()
{
    return TVOZaECFClass::GetNumGNF();
}

QString TVOZaECFEpson::GetNumCDC()
{
    return TVOZaECFClass::GetNumCDC();
}

QString TVOZaECFEpson::GetNumGNFC()
{
    return TVOZaECFClass::GetNumGNFC();
}

QString TVOZaECFEpson::GetNumGRG()
{
    return TVOZaECFClass::GetNumGRG();
}

QString TVOZaECFEpson::GetNumCCF()
{
    return TVOZaECFClass::GetNumCCF();
}

QString TVOZaECFEpson::GetNumCFC()
{
    return TVOZaECFClass::GetNumCFC();
}

QString TVOZaECFEpson::GetNumCFD()
{
    return TVOZaECFClass::GetNumCFD();
}

QString TVOZaECFEpson::GetNumNCN()
{
    return TVOZaECFClass::GetNumNCN();
}

QString TVOZaECFEpson::GetNumLoja()
{
    return TVOZaECFClass::GetNumLoja();
}

QString TVOZaECFEpson::GetNumECF()
{
    return TVOZaECFClass::GetNumECF();
}

QString TVOZaECFEpson::GetCNPJ()
{
    return TVOZaECFClass::GetCNPJ();
}

QString TVOZaECFEpson::GetIE()
{
    return TVOZaECFClass::GetIE();
}

QString TVOZaECFEpson::GetIM()
{
    return TVOZaECFClass::GetIM();
}

QByteArray TVOZaECFEpson::GetCliche()
{
    return TVOZaECFClass::GetCliche();
}

QString TVOZaECFEpson::GetUsuarioAtual()
{
    return TVOZaECFClass::GetUsuarioAtual();
}

QString TVOZaECFEpson::GetNumSerie()
{
    return TVOZaECFClass::GetNumSerie();
}

QString TVOZaECFEpson::GetNumSerieMFD()
{
    return TVOZaECFClass::GetNumSerieMFD();
}

QString TVOZaECFEpson::GetNumVersao()
{
    return TVOZaECFClass::GetNumVersao();
}

QString TVOZaECFEpson::GetSubModeloECF()
{
    return TVOZaECFClass::GetSubModeloECF();
}

QDateTime TVOZaECFEpson::GetDataHoraSB()
{
    return TVOZaECFClass::GetDataHoraSB();
}

QString TVOZaECFEpson::GetPAF()
{
    return TVOZaECFClass::GetPAF();
}

QDateTime TVOZaECFEpson::GetDataMovimento()
{
    return TVOZaECFClass::GetDataMovimento();
}

QDateTime TVOZaECFEpson::GetDataHoraUltimaReducaoZ()
{
    return TVOZaECFClass::GetDataHoraUltimaReducaoZ();
}

QString TVOZaECFEpson::GetNumCOOInicial()
{
    return TVOZaECFClass::GetNumCOOInicial();
}

QString TVOZaECFEpson::GetNumReducoesZRestantes()
{
    return TVOZaECFClass::GetNumReducoesZRestantes();
}

plat::Decimal TVOZaECFEpson::GetGrandeTotal()
{
    return TVOZaECFClass::GetGrandeTotal();
}

plat::Decimal TVOZaECFEpson::GetVendaBruta()
{
    return TVOZaECFClass::GetVendaBruta();
}

plat::Decimal TVOZaECFEpson::GetTotalCancelamentos()
{
    return TVOZaECFClass::GetTotalCancelamentos();
}

plat::Decimal TVOZaECFEpson::GetTotalDescontos()
{
    return TVOZaECFClass::GetTotalDescontos();
}

plat::Decimal TVOZaECFEpson::GetTotalAcrescimos()
{
    return TVOZaECFClass::GetTotalAcrescimos();
}

plat::Decimal TVOZaECFEpson::GetTotalTroco()
{
    return TVOZaECFClass::GetTotalTroco();
}

plat::Decimal TVOZaECFEpson::GetTotalSubstituicaoTributaria()
{
    return TVOZaECFClass::GetTotalSubstituicaoTributaria();
}

plat::Decimal TVOZaECFEpson::GetTotalIsencao()
{
    return TVOZaECFClass::GetTotalIsencao();
}

plat::Decimal TVOZaECFEpson::GetTotalNaoTributado()
{
    return TVOZaECFClass::GetTotalNaoTributado();
}

plat::Decimal TVOZaECFEpson::GetTotalCancelamentosISSQN()
{
    return TVOZaECFClass::GetTotalCancelamentosISSQN();
}

plat::Decimal TVOZaECFEpson::GetTotalDescontosISSQN()
{
    return TVOZaECFClass::GetTotalDescontosISSQN();
}

plat::Decimal TVOZaECFEpson::GetTotalAcrescimosISSQN()
{
    return TVOZaECFClass::GetTotalAcrescimosISSQN();
}

plat::Decimal TVOZaECFEpson::GetTotalSubstituicaoTributariaISSQN()
{
    return TVOZaECFClass::GetTotalSubstituicaoTributariaISSQN();
}

plat::Decimal TVOZaECFEpson::GetTotalIsencaoISSQN()
{
    return TVOZaECFClass::GetTotalIsencaoISSQN();
}

plat::Decimal TVOZaECFEpson::GetTotalNaoTributadoISSQN()
{
    return TVOZaECFClass::GetTotalNaoTributadoISSQN();
}

plat::Decimal TVOZaECFEpson::GetTotalCancelamentosOPNF()
{
    return TVOZaECFClass::GetTotalCancelamentosOPNF();
}

plat::Decimal TVOZaECFEpson::GetTotalDescontosOPNF()
{
    return TVOZaECFClass::GetTotalDescontosOPNF();
}

plat::Decimal TVOZaECFEpson::GetTotalAcrescimosOPNF()
{
    return TVOZaECFClass::GetTotalAcrescimosOPNF();
}

plat::Decimal TVOZaECFEpson::GetSubtotal()
{
    return TVOZaECFClass::GetSubtotal();
}

plat::Decimal TVOZaECFEpson::GetTotalPago()
{
    return TVOZaECFClass::GetTotalPago();
}

int TVOZaECFEpson::GetNumUltItem()
{
    return TVOZaECFClass::GetNumUltItem();
}

TVOZaECFEstado TVOZaECFEpson::GetEstado()
{
    return TVOZaECFClass::GetEstado();
}

bool TVOZaECFEpson::GetGavetaAberta()
{
    return TVOZaECFClass::GetGavetaAberta();
}

bool TVOZaECFEpson::GetPoucoPapel()
{
    return TVOZaECFClass::GetPoucoPapel();
}

bool TVOZaECFEpson::GetHorarioVerao()
{
    return TVOZaECFClass::GetHorarioVerao();
}

bool TVOZaECFEpson::GetParamDescontoISSQN()
{
    return TVOZaECFClass::GetParamDescontoISSQN();
}

TVOZaECFTipoDocumento TVOZaECFEpson::GetTipoUltimoDocumento()
{
    return TVOZaECFClass::GetTipoUltimoDocumento();
}

QString TVOZaECFEpson::GetDadosUltimaReducaoZ()
{
    return TVOZaECFClass::GetDadosUltimaReducaoZ();
}

void TVOZaECFEpson::CarregaAliquotas()
{
    TVOZaECFClass::CarregaAliquotas();
}

void TVOZaECFEpson::LerTotaisAliquota()
{
    TVOZaECFClass::LerTotaisAliquota();
}

TVOZaECFAliquota* TVOZaECFEpson::AchaICMSAliquota(QString& AliquotaICMS)
{
    return TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TVOZaECFEpson::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao)
{
    TVOZaECFClass::ProgramaAliquota(Aliquota, Tipo, Posicao);
}

void TVOZaECFEpson::CarregaFormasPagamento()
{
    TVOZaECFClass::CarregaFormasPagamento();
}

void TVOZaECFEpson::LerTotaisFormaPagamento()
{
    TVOZaECFClass::LerTotaisFormaPagamento();
}

void TVOZaECFEpson::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao)
{
    TVOZaECFClass::ProgramaFormaPagamento(Descricao, PermiteVinculado, Posicao);
}

void TVOZaECFEpson::CarregaComprovantesNaoFiscais()
{
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
}

void TVOZaECFEpson::LerTotaisComprovanteNaoFiscal()
{
    TVOZaECFClass::LerTotaisComprovanteNaoFiscal();
}

void TVOZaECFEpson::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao)
{
    TVOZaECFClass::ProgramaComprovanteNaoFiscal(Descricao, Tipo, Posicao);
}

TVOZaECFComprovanteNaoFiscal* TVOZaECFEpson::AchaCNFDescricao(const QString& Descricao, bool BuscaExata, bool IgnorarCase)
{
    return TVOZaECFClass::AchaCNFDescricao(Descricao, BuscaExata, IgnorarCase);
}

void TVOZaECFEpson::CarregaRelatoriosGerenciais()
{
    TVOZaECFClass::CarregaRelatoriosGerenciais();
}

void TVOZaECFEpson::LerTotaisRelatoriosGerenciais()
{
    TVOZaECFClass::LerTotaisRelatoriosGerenciais();
}

void TVOZaECFEpson::ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao)
{
    TVOZaECFClass::ProgramaRelatorioGerencial(Descricao, Posicao);
}

void TVOZaECFEpson::IdentificaPAF(const QString& NomeVersao, const QString& MD5)
{
    TVOZaECFClass::IdentificaPAF(NomeVersao, MD5);
}

// --- unit routines ---

QString DescricaoErroEpson(quint8 Grupo, quint8 Codigo)
{
    Q_UNUSED(Grupo);
    Q_UNUSED(Codigo);
    return {};
}

QByteArray TraduzirTagEpson(const QByteArray& ATag, TVOZaECFClass* ECF)
{
    Q_UNUSED(ATag);
    Q_UNUSED(ECF);
    return {};
}

QByteArray TraduzirTagBlocoEpson(const QByteArray& ATag, const QByteArray& Conteudo, TVOZaECFClass* ECF)
{
    Q_UNUSED(ATag);
    Q_UNUSED(ECF);
    return Conteudo;
}
