// The maker's library of the Epson driver (the library port and the exports), cheques and the
// CMC7 reader.
#include "VOZaECFEpson.h"

#include <VOZaECFTipos.h>

void TVOZaECFEpson::CarregaFuncoesDLL()
{
    ErroNaoImplementado(QStringLiteral("CarregaFuncoesDLL"));
}

void TVOZaECFEpson::AbrePortaDLL()
{
    ErroNaoImplementado(QStringLiteral("AbrePortaDLL"));
}

void TVOZaECFEpson::FechaPortaDLL(bool ReAtivar)
{
    Q_UNUSED(ReAtivar);
    ErroNaoImplementado(QStringLiteral("FechaPortaDLL"));
}

void TVOZaECFEpson::EnviaComandoDLL()
{
    ErroNaoImplementado(QStringLiteral("EPSON_Send_From_FileEXX"));
}

bool TVOZaECFEpson::GetChequePronto()
{
    return TVOZaECFClass::GetChequePronto();
}

void TVOZaECFEpson::ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido, const QString& Cidade, const QDateTime& Data, const QString& Observacao)
{
    TVOZaECFClass::ImprimeCheque(Banco, Valor, Favorecido, Cidade, Data, Observacao);
}

void TVOZaECFEpson::CancelaImpressaoCheque()
{
    TVOZaECFClass::CancelaImpressaoCheque();
}

QByteArray TVOZaECFEpson::LeituraCMC7()
{
    return TVOZaECFClass::LeituraCMC7();
}

void TVOZaECFEpson::EspelhoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFClass::EspelhoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos);
}

void TVOZaECFEpson::EspelhoMFD_DLL(int COOInicial, int COOFinal, const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos)
{
    TVOZaECFClass::EspelhoMFD_DLL(COOInicial, COOFinal, NomeArquivo, Documentos);
}

void TVOZaECFEpson::ArquivoMFD_DLL(const QDateTime& DataInicial, const QDateTime& DataFinal, const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade)
{
    TVOZaECFClass::ArquivoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos, Finalidade);
}

void TVOZaECFEpson::ArquivoMFD_DLL(int ContInicial, int ContFinal, const QByteArray& NomeArquivo, TVOZaECFTipoDocumentoSet Documentos, TVOZaECFFinalizaArqMFD Finalidade, TVOZaECFTipoContador TipoContador)
{
    TVOZaECFClass::ArquivoMFD_DLL(ContInicial, ContFinal, NomeArquivo, Documentos, Finalidade, TipoContador);
}

void TVOZaECFEpson::ArquivoMF_Binario_DLL(const QByteArray& NomeArquivo)
{
    TVOZaECFClass::ArquivoMF_Binario_DLL(NomeArquivo);
}

void TVOZaECFEpson::ArquivoMFD_Binario_DLL(TVOZaECFTipoDownloadMFD Tipo, const QByteArray& NomeArquivo, const QByteArray& StrInicial, const QByteArray& StrFinal)
{
    TVOZaECFClass::ArquivoMFD_Binario_DLL(Tipo, NomeArquivo, StrInicial, StrFinal);
}
