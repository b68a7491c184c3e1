// The component's cheque printing, the printer's switches (summer time, rounding, the card
// payment's preparation) and the translation of the formatting tags every text it sends goes through.
#include "VOZaECF.h"

#include <TextoAnsi.h>
#include <VOZaTagProcessor.h>

// --- cheques -----------------------------------------------------------------------------------------

void TVOZaECF::ImprimeCheque(const QString& Banco, const plat::Decimal& Valor, const QString& Favorecido,
                             const QString& Cidade, const QDateTime& Data, const QString& Observacao)
{
    // The printer has one line for the note.
    QString obs = Observacao;
    // Only the end is trimmed; leading blanks stay. Line breaks count as spaces, so those at the
    // end go here too.
    while (!obs.isEmpty() && obs.back().isSpace())
        obs.chop(1);
    // Breaks inside the note are removed with no blank in their place: "A", CR, LF, "B" becomes
    // "AB".
    obs.remove(QLatin1Char('\r'));
    obs.remove(QLatin1Char('\n'));
    // An exact half cent goes to the even cent: 2.345 becomes 2.34 and 2.355 becomes 2.36.
    // Rounding before the label makes the log and the driver show the same value.
    const plat::Decimal valor = Valor.arredondado(2, plat::Decimal::Arredondamento::MeioParaPar);
    const QString favorecido = SemBytesDeControle(Favorecido);
    const QString cidade = SemBytesDeControle(Cidade);
    // The label shows just the day of Data, while the driver receives the whole date and time.
    Rotulo("ImprimeCheque( " + Banco.toUtf8() + " , " + valor.paraTextoBrasil(2, false).toUtf8() + " , " +
           favorecido.toUtf8() + " , " + cidade.toUtf8() + " , " +
           Data.date().toString(QStringLiteral("dd/MM/yyyy")).toUtf8() + " , " + obs.toUtf8() + " )");
    fsECF->ImprimeCheque(Banco, valor, favorecido, cidade, Data, obs);
}

QByteArray TVOZaECF::LeituraCMC7()
{
    Rotulo("LeituraCMC7");
    return fsECF->LeituraCMC7();
}

// --- switches ----------------------------------------------------------------------------------------

void TVOZaECF::MudaHorarioVerao()
{
    Rotulo("MudaHorarioVerao");
    fsECF->MudaHorarioVerao();
}

void TVOZaECF::MudaHorarioVerao(bool EHorarioVerao)
{
    Rotulo("MudaHorarioVerao( " + FlagNoRotuloECF(EHorarioVerao) + " )");
    fsECF->MudaHorarioVerao(EHorarioVerao);
}

void TVOZaECF::MudaArredondamento(bool Arredondar)
{
    Rotulo("MudaArredondamento( " + FlagNoRotuloECF(Arredondar) + " )");
    fsECF->MudaArredondamento(Arredondar);
}

void TVOZaECF::PreparaTEF()
{
    Rotulo("PreparaTEF");
    fsECF->PreparaTEF();
}

// --- formatting tags ---------------------------------------------------------------------------------

QByteArray TVOZaECF::DecodificarTagsFormatacao(const QString& AString, bool CodificarPaginaDeCodigo)
{
    // The text becomes bytes before the tags are processed, so what the processor puts in place of
    // a tag does not go through this conversion.
    const QByteArray texto =
        CodificarPaginaDeCodigo ? fsECF->CodificarPaginaDeCodigoECF(AString) : plat::TextoParaAnsi(AString);
    return fsTagProcessor->DecodificarTagsFormatacao(texto);
}

// The driver's translation wins. When it is empty, or tags are being ignored, the three tags below
// still get a plain-text form; any other tag ends up empty.
void TVOZaECF::TraduzirTag(const QByteArray& ATag, QByteArray& TagTraduzida)
{
    TagTraduzida = fsECF->IgnorarTagsFormatacao() ? QByteArray() : fsECF->TraduzirTag(ATag);
    if (!TagTraduzida.isEmpty())
        return;
    // A printer without its own lines still draws them with characters of the text.
    const QByteArray tag = ATag.toLower();
    // With 48 columns this gives 48 dashes; a negative width counts as 0 and gives an empty line.
    if (tag == "</linha_simples>")
        TagTraduzida = QByteArray(qMax(0, Colunas()), '-');
    else if (tag == "</linha_dupla>")
        TagTraduzida = QByteArray(qMax(0, Colunas()), '=');
    else if (tag == "</pular_linhas>")
        TagTraduzida = QByteArray(qMax(0, LinhasEntreCupons()), '\n');
}

void TVOZaECF::TraduzirTagBloco(const QByteArray& ATag, const QByteArray& ConteudoBloco, QByteArray& BlocoTraduzido)
{
    // Unchanged content is the sign that the driver did nothing. Ignored tags give the same
    // result, so alignment is still made with blanks in that case.
    BlocoTraduzido =
        fsECF->IgnorarTagsFormatacao() ? ConteudoBloco : fsECF->TraduzirTagBloco(ATag, ConteudoBloco);
    if (BlocoTraduzido != ConteudoBloco)
        return;
    // Alignment the driver left alone is made with blanks to the printer's width.
    const QByteArray tag = ATag.toLower();
    if (tag != "<ad>" && tag != "<ae>" && tag != "<ce>")
        return;
    const int colunas = qMax(0, Colunas());
    // Content wider than the line loses its right end, which also keeps falta from going below 0.
    const QByteArray conteudo = ConteudoBloco.left(colunas);
    const int falta = colunas - int(conteudo.size());
    // For "abc" in 10 columns falta is 7: <ad> puts 7 blanks before, <ae> 7 after, and <ce> 3
    // before and 4 after, the odd one going to the right.
    if (tag == "<ad>")
        BlocoTraduzido = QByteArray(falta, ' ') + conteudo;
    else if (tag == "<ae>")
        BlocoTraduzido = conteudo + QByteArray(falta, ' ');
    else
        BlocoTraduzido = QByteArray(falta / 2, ' ') + conteudo + QByteArray(falta - falta / 2, ' ');
}
