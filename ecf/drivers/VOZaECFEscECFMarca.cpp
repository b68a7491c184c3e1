// The brands of the ESC/ECF printers, the exports delegated to the makers' drivers, the library
// transport and the answer memory.
#include "VOZaECFEscECF.h"

bool TVOZaECFEscECF::IsBematech() const
{
    return fsMarcaECF.toUpper().contains(QLatin1String("BEMATECH"));
}

bool TVOZaECFEscECF::IsDaruma() const
{
    return fsMarcaECF.toUpper().contains(QLatin1String("DARUMA"));
}

bool TVOZaECFEscECF::IsEpson() const
{
    return fsMarcaECF.toUpper().contains(QLatin1String("EPSON"));
}

QByteArray TVOZaECFEscECF::AjustarQuebrasLinha(const QByteArray& Texto) const
{
    return Texto;
}

void TVOZaECFEscECF::SalvarArqMemoria(bool ForcarVendaBruta)
{
    Q_UNUSED(ForcarVendaBruta);
}

void TVOZaECFEscECF::CarregarArqMemoria() {}

QByteArray TVOZaECFEscECF::TraduzirTag(const QByteArray& ATag)
{
    return TVOZaECFClass::TraduzirTag(ATag);
}

QByteArray TVOZaECFEscECF::TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo)
{
    return TVOZaECFClass::TraduzirTagBloco(ATag, Conteudo);
}

void TVOZaECFEscECF::EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFClass::EspelhoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos);
}

void TVOZaECFEscECF::EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFClass::EspelhoMFD_DLL(COOInicial, COOFinal, NomeArquivo, Documentos);
}

void TVOZaECFEscECF::ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade)
{
    TVOZaECFClass::ArquivoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos, Finalidade);
}

void TVOZaECFEscECF::ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade, TVOZaECFTipoContador TipoContador)
{
    TVOZaECFClass::ArquivoMFD_DLL(ContInicial, ContFinal, NomeArquivo, Documentos, Finalidade, TipoContador);
}

void TVOZaECFEscECF::ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo)
{
    TVOZaECFClass::ArquivoMF_Binario_DLL(NomeArquivo);
}

void TVOZaECFEscECF::ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD Tipo, const QByteArray& NomeArquivo, const QByteArray& StrInicial, const QByteArray& StrFinal)
{
    TVOZaECFClass::ArquivoMFD_Binario_DLL(Tipo, NomeArquivo, StrInicial, StrFinal);
}

void TVOZaECFEscECF::PafMF_GerarCAT52(const QDateTime& DataInicial, const QDateTime& DataFinal, const QString& DirArquivos, const QString& NumeroSerie)
{
    TVOZaECFClass::PafMF_GerarCAT52(DataInicial, DataFinal, DirArquivos, NumeroSerie);
}

TVOZaECFEscECFProtocoloEpsonDLL::TVOZaECFEscECFProtocoloEpsonDLL(TVOZaECFEscECF* AECFEscECF)
    : TVOZaECFEscECFProtocolo(AECFEscECF)
{
}

void TVOZaECFEscECFProtocoloEpsonDLL::Ativar()
{
    fpECFEscECF->AtivarBase();
}

void TVOZaECFEscECFProtocoloEpsonDLL::Desativar()
{
    TVOZaECFEscECFProtocolo::Desativar();
}

QByteArray TVOZaECFEscECFProtocoloEpsonDLL::EnviaComando_ECF(const QByteArray& ACmd)
{
    return TVOZaECFEscECFProtocolo::EnviaComando_ECF(ACmd);
}

bool TVOZaECFEscECFProtocoloEpsonDLL::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    Q_UNUSED(Retorno);
    Q_UNUSED(TempoLimite);
    return true;
}
