/*
 * Turns the fields set by addGeral into a JSON request, passes it to TNotaFiscal::Transmitir and
 * unpacks the JSON answer into the caller's variables. On success the sale and its cancellation
 * are loaded into the SAT component owned here, which is the only thing Imprimir reads, so
 * printing needs a transmitir that returned true first. The two receipt printers are owned here as
 * well and are set up both at construction and before each print.
 */
#include "CancelarCFe.h"

#include "AutorizarCFe.h"
#include "ImpressaoCFe.h"
#include "MensagensSAT.h"
#include "NotaFiscal.h"

#include <Abortar.h>
#include <Relogio.h>

#include <VOZaSAT.h>
#include <VOZaSATExtratoESCPOS.h>
#include <VOZaSATExtratoFortes.h>

#include <QTemporaryDir>

namespace {

const QString kFormatoDataHora = QStringLiteral("dd/MM/yyyy HH:mm:ss");

}  // namespace

CancelarCFe::CancelarCFe()
    : objJson(std::make_unique<TObjetoJSON>()),
      FVozaSAT(std::make_unique<TVOZaSAT>()),
      FExtrato(std::make_unique<TVOZaSATExtratoFortes>()),
      FExtratoPOS(std::make_unique<TVOZaSATExtratoESCPOS>())
{
    TVOZaSATExtratoFortes& e = *FExtrato;
    e.MostraPreview = true;
    e.MostraSetup = true;
    e.LarguraBobina = 290;
    e.MargemSuperior = 0;
    e.MargemInferior = 20;
    e.MargemEsquerda = 0;
    e.MargemDireita = 0;
    FExtratoPOS->MostraPreview = true;
    FExtratoPOS->MostraSetup = true;
    LigarExtratoPOS(*FExtratoPOS);
    PrepararImpressao();
}

CancelarCFe::~CancelarCFe()
{
    // Members die in reverse order of declaration, so both receipt objects go before the SAT
    // component; detaching here keeps it from holding a pointer to a destroyed one.
    FVozaSAT->SetExtrato(nullptr);
}

void CancelarCFe::clear()
{
    // Resets the request fields only: objJson keeps the last request until gerarJson runs again,
    // and the SAT component keeps its documents.
    Ambiente = QStringLiteral("H");
    NumeroCaixa = 0;
    Emit_CNPJ.clear();
    DataHoraEmissao = plat::Agora().toString(kFormatoDataHora);
    ChaveAut.clear();
    Dest_CNPJCPF.clear();
}

bool CancelarCFe::addGeral(int numCaixa, const QString& ambiente, const QString& emitCNPJ, const QDateTime& dataHora,
                           const QString& chaveAut, const QString& destCNPJCPF)
{
    NumeroCaixa = numCaixa;
    Ambiente = ambiente;
    Emit_CNPJ = emitCNPJ;
    DataHoraEmissao = dataHora.toString(kFormatoDataHora);
    ChaveAut = chaveAut;
    if (!destCNPJCPF.isEmpty())
        Dest_CNPJCPF = destCNPJCPF;
    return true;
}

void CancelarCFe::gerarJson()
{
    TObjetoJSON o;
    o.AddPair(QStringLiteral("Ambiente"), Ambiente)
        .AddPair(QStringLiteral("NumeroCaixa"), NumeroCaixa)
        .AddPair(QStringLiteral("Emit_CNPJ"), Emit_CNPJ)
        .AddPair(QStringLiteral("DataHoraEmissao"), DataHoraEmissao)
        .AddPair(QStringLiteral("ChaveAut"), ChaveAut)
        .AddPair(QStringLiteral("Dest_CNPJCPF"), Dest_CNPJCPF);
    *objJson = std::move(o);
}

bool CancelarCFe::transmitir(int& numeroSessao, int& codigoRetorno, QString& Mensagem, QString& Chave, QString& serieSAT)
{
    // Set before the call, so if Transmitir throws the caller is left with -1 and this text, not
    // with values from an earlier attempt.
    Mensagem = QStringLiteral("Erro desconhecido (Erro na função)");
    codigoRetorno = -1;
    gerarJson();
    const TObjetoJSON r = TNotaFiscal::Transmitir(opCancelar, *objJson, observador);
    numeroSessao = InteiroJSON(LerValorJSON(r, QStringLiteral("numeroSessao")));
    codigoRetorno = InteiroJSON(LerValorJSON(r, QStringLiteral("codigoDeRetorno")));
    Mensagem = LerValorJSON(r, QStringLiteral("mensagem"));
    Chave = LerValorJSON(r, QStringLiteral("Chave"));
    serieSAT = LerValorJSON(r, QStringLiteral("serieSAT"));
    // The five outputs are already filled for a refusal too, but the component is left untouched
    // and still holds whatever an earlier success loaded.
    if (codigoRetorno != 7000)
        return false;
    // A sale whose file was not found comes without its document: the receipt then prints the
    // cancellation's part only.
    const QString xmlAut = LerValorJSON(r, QStringLiteral("XML_Aut"));
    if (xmlAut.isEmpty())
        FVozaSAT->CFe().Clear();
    else
        FVozaSAT->CFe().SetXMLString(xmlAut.toUtf8());
    // The folder is deleted when this object goes out of scope, so the load below has to finish
    // inside this function.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        throw plat::Erro(QStringLiteral("Não foi possível criar a pasta temporária do CF-e: ") + pasta.errorString());
    FVozaSAT->CFeCanc().LoadFromFile(GravarCFeTemporario(pasta.path(), Chave, LerValorJSON(r, QStringLiteral("XML"))));
    return true;
}

void CancelarCFe::PrepararImpressao()
{
    PrepararImpressaoCFe(*FVozaSAT, *FExtrato, *FExtratoPOS,
                         QStringLiteral("Não foi possível iniciar a impressora! Verifique as configurações, se a impressora "
                                        "está ligada e devidaemente conectada."));
}

void CancelarCFe::Imprimir()
{
    PrepararImpressao();
    FVozaSAT->ImprimirExtratoCancelamento();
}
