#include "VOZaECFNaoFiscal.h"

#include <Arquivos.h>
#include <VOZaDevice.h>
#include <VOZaECFArquivoIni.h>

#include <QFile>

TVOZaECFNaoFiscal::TVOZaECFNaoFiscal(QObject* AOwner) : TVOZaECFClass(AOwner)
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("NaoFiscal");
}

TVOZaECFNaoFiscal::~TVOZaECFNaoFiscal() = default;

void TVOZaECFNaoFiscal::SetNomeArqINI(const QString& AValue) { fsNomeArqINI = AValue; }
QString TVOZaECFNaoFiscal::GetNomeArqINI() const { return fsNomeArqINI; }
QString TVOZaECFNaoFiscal::NomeArqBuffer() const { return QString(); }
void TVOZaECFNaoFiscal::Ativar() { TVOZaECFClass::Ativar(); }
void TVOZaECFNaoFiscal::Desativar() { TVOZaECFClass::Desativar(); }
QByteArray TVOZaECFNaoFiscal::EnviaComando_ECF(const QByteArray& cmd) { return TVOZaECFClass::EnviaComando_ECF(cmd); }
void TVOZaECFNaoFiscal::AvisoLegal() {}
void TVOZaECFNaoFiscal::GuardaVariaveis() {}
void TVOZaECFNaoFiscal::RestauraVariaveis() {}
void TVOZaECFNaoFiscal::AbreArqBuffer() {}
void TVOZaECFNaoFiscal::GravaArqBuffer() {}
void TVOZaECFNaoFiscal::ZeraBuffer() {}
void TVOZaECFNaoFiscal::ImprimeBuffer() {}
void TVOZaECFNaoFiscal::EnviaTexto(const QByteArray&) {}
void TVOZaECFNaoFiscal::EnviaTexto(const QString&) {}
void TVOZaECFNaoFiscal::ImprimeLinhas(const QStringList&) {}
int TVOZaECFNaoFiscal::ColunasExpandido() const { return fpColunas; }
QString TVOZaECFNaoFiscal::TextoComando(const QByteArray& Comando) { return QString::fromLatin1(Comando); }
void TVOZaECFNaoFiscal::GravaArqINI() {}
void TVOZaECFNaoFiscal::LeArqINI() {}
void TVOZaECFNaoFiscal::SalvaArqINI() {}
TVOZaECFArquivoIni& TVOZaECFNaoFiscal::ArqINI() { return *fsIni; }
QString TVOZaECFNaoFiscal::SecaoItem(int) { return QString(); }
QString TVOZaECFNaoFiscal::SecaoLista(const QString&, int) { return QString(); }
void TVOZaECFNaoFiscal::GravaItemINI(int) {}

namespace naofiscal {
QString AlinhaEsquerda(const QString& Texto, int) { return Texto; }
QString AlinhaDireita(const QString& Texto, int, QChar) { return Texto; }
QString Centraliza(const QString& Texto, int) { return Texto; }
QString ZeroEsquerda(qint64 Numero, int) { return QString::number(Numero); }
QString Justifica(const QString& Texto, int) { return Texto; }
QString QuebraLinhas(const QString& Texto, int) { return Texto; }
QString Linha(int N, QChar Caractere) { return QString(N, Caractere); }
plat::Decimal Arredonda(const plat::Decimal& Valor, int D) { return Valor.arredondado(D); }
QString CodigosParaTexto(const QByteArray&) { return QString(); }
QByteArray TextoParaCodigos(const QString&) { return QByteArray(); }
}  // namespace naofiscal
