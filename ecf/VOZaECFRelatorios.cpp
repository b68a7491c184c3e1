// The component's printed readings and the documents it opens under a report kind or a payment: the
// X reading, the Z reduction, the managerial reports and the linked receipts (card vouchers), line
// by line or in one call. The journal is told each document's start, title, lines and footer.
#include "VOZaECF.h"

#include <QScopeGuard>

namespace {

QByteArray rotuloValor(const plat::Decimal& v)
{
    return ValorNoRotuloECF(v).toUtf8();
}

QByteArray textoNoRotulo(const QStringList& Relatorio)
{
    return Relatorio.join(QLatin1Char('\n')).toUtf8();
}

// The block of text up to its Max-th LF (the whole text when it has fewer), taken off the text.
QByteArray tirarBloco(QByteArray& texto, int Max)
{
    qsizetype p = -1;
    for (int k = 0; k < Max; ++k) {
        p = texto.indexOf('\n', p + 1);
        if (p < 0)
            break;
    }
    const QByteArray bloco = p < 0 ? texto : texto.left(p + 1);
    texto.remove(0, bloco.size());
    return bloco;
}

// What a report or voucher line prints: a byte such as ESC inside it (a card voucher's text comes
// from the card network) would reach the printer as a command. The lines stay; the formatting tags
// are text and still translate.
QString textoImprimivel(const QByteArray& Linha)
{
    return SemBytesDeControle(QString::fromUtf8(Linha), true);
}

// The text as the printer gets it (one character a byte) in lines of its columns.
QByteArray nasColunas(const QByteArray& texto, int colunas)
{
    return QuebraLinhasECF(QString::fromLatin1(texto), colunas, 0).toLatin1();
}

const QString kLeituraX = QStringLiteral("leiturax");
const QString kReducaoZ = QStringLiteral("reducaoz");

}  // namespace

// --- readings ----------------------------------------------------------------------------------------

void TVOZaECF::LeituraX()
{
    Rotulo("LeituraX");
    if (OnAntesLeituraX)
        OnAntesLeituraX(this);
    ChamarDriver([&] { fsECF->LeituraX(); }, OnErrorLeituraX);
    if (BobinaEmUso()) {
        fsBobina->InicioDocumento(kLeituraX, QStringLiteral("LEITURA X"));
        fsBobina->Rodape(kLeituraX);
    }
    if (OnDepoisLeituraX)
        OnDepoisLeituraX(this);
}

void TVOZaECF::ReducaoZ(const QDateTime& DataHora)
{
    const QByteArray rotulo =
        "ReducaoZ( " + DataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")).toUtf8() + " )";
    Rotulo(rotulo);
    // Only the journal needs to know whether the Z was made: the state before and after it.
    const bool bobina = BobinaEmUso();
    TVOZaECFEstado anterior = estDesconhecido;
    if (bobina) {
        anterior = Estado();
        Rotulo(rotulo);
    }
    if (OnAntesReducaoZ)
        OnAntesReducaoZ(this);
    const auto registrar = [&] {
        if (bobina && Estado() != anterior) {
            fsBobina->InicioDocumento(kReducaoZ, QStringLiteral("REDUCAO Z"));
            fsBobina->Rodape(kReducaoZ);
        }
    };
    try {
        ChamarDriver([&] { fsECF->ReducaoZ(DataHora); }, OnErrorReducaoZ);
    } catch (...) {
        // A Z the printer made before failing is still the day's closing; the driver's failure is
        // what the caller hears, not a second one of the state's reading.
        try {
            registrar();
        } catch (...) {
        }
        throw;
    }
    registrar();
    if (OnDepoisReducaoZ)
        OnDepoisReducaoZ(this);
}

// --- managerial reports ------------------------------------------------------------------------------

void TVOZaECF::AbreRelatorioGerencial(int Indice)
{
    Rotulo("AbreRelatorioGerencial");
    fsIndiceGerencial = Indice;
    if (OnAntesAbreRelatorioGerencial)
        OnAntesAbreRelatorioGerencial(Indice);
    ChamarDriver([&] { fsECF->AbreRelatorioGerencial(Indice); },
                 [&](bool& Tratado) {
                     if (OnErrorAbreRelatorioGerencial)
                         OnErrorAbreRelatorioGerencial(Tratado, Indice);
                 });
    if (BobinaEmUso())
        fsBobina->InicioDocumento(QStringLiteral("abrerelatoriogerencial"), QStringLiteral("RELATORIO GERENCIAL"));
    if (OnDepoisAbreRelatorioGerencial)
        OnDepoisAbreRelatorioGerencial(Indice);
}

void TVOZaECF::LinhaRelatorioGerencial(const QByteArray& Linha, int IndiceBMP)
{
    const auto rotulo = [&](const QByteArray& texto) {
        Rotulo("LinhaRelatorioGerencial( \"" + texto + "\", " + QByteArray::number(IndiceBMP) + " )");
    };
    // A printer that closed the report on its own (its time limit) is free again: the report is
    // reopened and the block printed once more. Any other failure keeps the driver's message.
    const auto enviar = [&](const QByteArray& bloco) {
        QString mensagem;
        try {
            fsECF->LinhaRelatorioGerencial(bloco, IndiceBMP);
            return;
        } catch (const std::exception& e) {
            mensagem = QString::fromUtf8(e.what());
        }
        const int timeOut = TimeOut();
        const auto volta = qScopeGuard([&] { SetTimeOut(timeOut); });
        if (timeOut < 5)
            SetTimeOut(5);
        TVOZaECFEstado estado = estDesconhecido;
        try {
            estado = Estado();
        } catch (...) {
            throw EVOZaECFErro(mensagem);
        }
        if (estado != estLivre)
            throw EVOZaECFErro(mensagem);
        AbreRelatorioGerencial(fsIndiceGerencial);
        rotulo(DecodificarPaginaDeCodigoECF(bloco).toUtf8());
        fsECF->LinhaRelatorioGerencial(bloco, IndiceBMP);
    };

    const int max = MaxLinhasBuffer();
    if (max <= 0) {
        rotulo(Linha);
        enviar(DecodificarTagsFormatacao(textoImprimivel(Linha), true));
    } else {
        QByteArray resto = nasColunas(DecodificarTagsFormatacao(textoImprimivel(Linha), true), Colunas());
        while (!resto.isEmpty()) {
            const QByteArray bloco = tirarBloco(resto, max);
            rotulo(DecodificarPaginaDeCodigoECF(bloco).toUtf8());
            enviar(bloco);
        }
    }
    if (BobinaEmUso())
        fsBobina->Linhas(QStringLiteral("linharelatoriogerencial"), QString::fromUtf8(Linha));
}

void TVOZaECF::RelatorioGerencial(const QStringList& Relatorio, int Vias, int Indice)
{
    Rotulo("RelatorioGerencial( " + textoNoRotulo(Relatorio) + " , " + QByteArray::number(Vias) + " , " +
           QByteArray::number(Indice) + " )");
    fsECF->RelatorioGerencial(Relatorio, Vias, Indice);
}

// --- linked receipts ---------------------------------------------------------------------------------

void TVOZaECF::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto, const plat::Decimal& Valor)
{
    const QString forma = CodFormaPagto.trimmed();
    const plat::Decimal valor = CentavosECF(Valor);
    Rotulo("AbreCupomVinculado( " + COO.toUtf8() + " , " + forma.toUtf8() + " , " + rotuloValor(valor) + " )");
    if (OnAntesAbreCupomVinculado)
        OnAntesAbreCupomVinculado(this);
    ChamarDriver([&] { fsECF->AbreCupomVinculado(COO, forma, QString(), valor); }, OnErrorAbreCupomVinculado);
    if (BobinaEmUso())
        fsBobina->InicioDocumento(QStringLiteral("abrecupomvinculado"), QStringLiteral("CUPOM VINCULADO"));
    if (OnDepoisAbreCupomVinculado)
        OnDepoisAbreCupomVinculado(this);
}

void TVOZaECF::AbreCupomVinculado(const QString& COO, const QString& CodFormaPagto,
                                  const QString& CodComprovanteNaoFiscal, const plat::Decimal& Valor)
{
    const QString forma = CodFormaPagto.trimmed();
    const QString cnf = CodComprovanteNaoFiscal.trimmed();
    const plat::Decimal valor = CentavosECF(Valor);
    Rotulo("AbreCupomVinculado( " + COO.toUtf8() + " , " + forma.toUtf8() + " , " + cnf.toUtf8() + " , " +
           rotuloValor(valor) + " )");
    fsECF->AbreCupomVinculado(COO, forma, cnf, valor);
    if (BobinaEmUso())
        fsBobina->InicioDocumento(QStringLiteral("abrecupomvinculado"), QStringLiteral("CUPOM VINCULADO"));
}

void TVOZaECF::LinhaCupomVinculado(const QByteArray& Linha)
{
    const auto enviar = [&](const QByteArray& rotulo, const QByteArray& texto) {
        Rotulo("LinhaCupomVinculado( " + rotulo + " )");
        fsECF->LinhaCupomVinculado(texto);
    };
    const QByteArray traduzida = DecodificarTagsFormatacao(textoImprimivel(Linha), true);
    const int max = MaxLinhasBuffer();
    if (max <= 0) {
        enviar(Linha, traduzida);
    } else {
        QList<QByteArray> linhas = nasColunas(traduzida, Colunas()).split('\n');
        linhas.removeLast(); // what follows the last LF
        QByteArray bloco;
        int n = 0;
        for (const QByteArray& l : linhas) {
            bloco += l + "\r\n";
            if (++n == max) {
                enviar(DecodificarPaginaDeCodigoECF(bloco).toUtf8(), bloco);
                bloco.clear();
                n = 0;
            }
        }
        if (!bloco.isEmpty())
            enviar(DecodificarPaginaDeCodigoECF(bloco).toUtf8(), bloco);
    }
    if (BobinaEmUso())
        fsBobina->Linhas(QStringLiteral("linhacupomvinculado"), QString::fromUtf8(Linha));
}

void TVOZaECF::CupomVinculado(const QString& COO, const QString& CodFormaPagto, const plat::Decimal& Valor,
                              const QStringList& Relatorio, int Vias)
{
    const QString forma = CodFormaPagto.trimmed();
    const plat::Decimal valor = CentavosECF(Valor);
    Rotulo("CupomVinculado( " + COO.toUtf8() + " , " + forma.toUtf8() + " , " + rotuloValor(valor) + " , " +
           textoNoRotulo(Relatorio) + " , " + QByteArray::number(Vias) + " )");
    fsECF->CupomVinculado(COO, forma, QString(), valor, Relatorio, Vias);
}

void TVOZaECF::CupomVinculado(const QString& COO, const QString& CodFormaPagto, const QString& CodComprovanteNaoFiscal,
                              const plat::Decimal& Valor, const QStringList& Relatorio, int Vias)
{
    const QString forma = CodFormaPagto.trimmed();
    const plat::Decimal valor = CentavosECF(Valor);
    Rotulo("CupomVinculado( " + COO.toUtf8() + " , " + forma.toUtf8() + " , " + CodComprovanteNaoFiscal.toUtf8() +
           " , " + rotuloValor(valor) + " , " + textoNoRotulo(Relatorio) + " , " + QByteArray::number(Vias) + " )");
    fsECF->CupomVinculado(COO, forma, CodComprovanteNaoFiscal, valor, Relatorio, Vias);
}

void TVOZaECF::SegundaViaVinculado()
{
    Rotulo("SegundaViaVinculado()");
    fsECF->SegundaViaVinculado();
}

void TVOZaECF::ReimpressaoVinculado()
{
    Rotulo("ReimpressaoVinculado()");
    fsECF->ReimpressaoVinculado();
}
