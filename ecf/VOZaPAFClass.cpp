/*
 * Normalises the fields of the PAF-ECF records as they are set, turns an authorised printer's
 * record into one text line and back, and orders and totals the DAVs. The setters cut and clean
 * silently and raise nothing of their own. It also builds the sample identification, which goes
 * through the same setters and lists as real data.
 */
#include "VOZaPAFClass.h"

#include "VOZaECFRotinas.h"

#include <vovAuxiliar.h>

namespace {

// Digits are picked before the cut: "01.234.567/0001-22" has 18 characters but gives the 14 digits
// 01234567000122. Cutting first would lose the last ones.
QString digitos(const QString& t)
{
    return SoDigitos(t).left(14);
}

// Text that is empty, not a number or too large for an int gives 0.
int inteiro(const QString& t)
{
    bool ok = false;
    const int v = t.toInt(&ok);
    return ok ? v : 0;
}

}  // namespace

void TVOZaECFEmpresa::SetCNPJ(const QString& AValue)
{
    fsCNPJ = digitos(AValue);
}

void TVOZaECFEmpresa::SetIE(const QString& AValue)
{
    // The match is exact: "isento" goes through the digit filter and is stored empty.
    fsIE = AValue == QLatin1String("ISENTO") ? AValue : digitos(AValue);
}

void TVOZaECFEmpresa::SetIM(const QString& AValue)
{
    fsIM = digitos(AValue);
}

void TVOZaECFArquivo::SetNome(const QString& AValue)
{
    // The cut comes before the trim, so leading blanks use up part of the 40 characters.
    fsNome = AValue.left(40).trimmed();
}

void TVOZaECFArquivo::SetMD5(const QString& AValue)
{
    fsMD5 = AValue.left(32).trimmed().toUpper();
}

int TVOZaECFArquivos::Add(const QString& Nome)
{
    auto arquivo = std::make_unique<TVOZaECFArquivo>();
    arquivo->SetNome(Nome);
    return Add(std::move(arquivo));
}

void TVOZaECFInfoPaf::SetVersao(const QString& AValue)
{
    fsVersao = AValue.left(10).trimmed();
}

void TVOZaAACECF::SetValorGT(const plat::Decimal& AValue)
{
    fsValorGT = AValue.arredondado(2);
}

QString TVOZaAACECF::LinhaDados() const
{
    const QString momento = DtHrAtualizado.isValid() ? DtHrAtualizado.toString(QStringLiteral("yyyyMMddhhmmss"))
                                                     : QStringLiteral("00000000000000");
    return NumeroSerie + "|" + QString::number(CRO) + "|" + QString::fromUtf8(NumeroNoRotuloECF(fsValorGT)) + "|" +
           momento + "|" + QString::number(CNI);
}

void TVOZaAACECF::SetLinhaDados(const QString& AValue)
{
    QStringList campos = AValue.split(QLatin1Char('|'));
    // a separator at the end starts no field
    if (campos.size() > 1 && campos.last().isEmpty())
        campos.removeLast();
    // Nothing has been stored yet, so a short line leaves the record as it was. "A|1|2,50|" counts
    // as three fields, because its last separator starts none.
    if (campos.size() < 4)
        return;
    NumeroSerie = campos[0];
    CRO = inteiro(campos[1]);
    bool ok = false;
    const plat::Decimal gt = plat::Decimal::deTexto(QString(campos[2]).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    SetValorGT(ok ? gt : plat::Decimal());
    const QString m = campos[3];
    // Missing digits read as 0: "20240131" alone gives midnight of that day, while fourteen zeros
    // give an invalid date and so no moment.
    const QDate dia(inteiro(m.mid(0, 4)), inteiro(m.mid(4, 2)), inteiro(m.mid(6, 2)));
    const QTime hora(inteiro(m.mid(8, 2)), inteiro(m.mid(10, 2)), inteiro(m.mid(12, 2)));
    DtHrAtualizado = dia.isValid() && hora.isValid() ? QDateTime(dia, hora) : QDateTime();
    CNI = campos.size() >= 5 ? inteiro(campos[4]) : 0;
}

void TVOZaECFDAVs::Ordenar()
{
    // A DAV of 5 March 2024 numbered " 12 " has the key "2024030512". One without a valid date
    // starts with zeros and comes before the dated ones; equal keys keep their list order.
    const auto chave = [](const TVOZaECFDAV& d) {
        const QString dia = d.DtEmissao.isValid() ? d.DtEmissao.date().toString(QStringLiteral("yyyyMMdd"))
                                                  : QStringLiteral("00000000");
        return dia + d.Numero.trimmed();
    };
    OrdenarPor([&](const TVOZaECFDAV& a, const TVOZaECFDAV& b) { return chave(a) < chave(b); });
}

plat::Decimal TVOZaECFDAVs::ValorTotalAcumulado() const
{
    plat::Decimal total;
    for (const auto& d : *this)
        total += d->Valor;
    return total;
}

std::unique_ptr<TVOZaECFIdentificacaoPAF> IdentificacaoPAFDemonstracao()
{
    auto id = std::make_unique<TVOZaECFIdentificacaoPAF>();
    const QString md5 = QString(32, QLatin1Char('0'));
    id->NumeroLaudo = QStringLiteral("ABC1234567890");
    id->DataLaudo = QDateTime(QDate(2010, 1, 1), QTime(0, 0));
    id->VersaoER = QStringLiteral("01.06");
    TVOZaECFEmpresa& e = *id->Empresa();
    e.SetCNPJ(QStringLiteral("01.234.567/0001-22"));
    e.RazaoSocial = QStringLiteral("Empresa Desenvolvedora Ltda");
    e.Endereco = QStringLiteral("Rua do Programa, 100");
    e.Cidade = QStringLiteral("Cidade");
    e.Uf = QStringLiteral("UF");
    e.Cep = QStringLiteral("99999-999");
    e.Telefone = QStringLiteral("(99) 9999-9999");
    e.Contato = QStringLiteral("Contato");
    TVOZaECFInfoPaf& p = *id->Paf();
    p.Nome = QStringLiteral("Kestrunova");
    p.SetVersao(QStringLiteral("1.0"));
    p.PrincipalExe()->SetNome(QStringLiteral("KESTRUNOVA"));
    p.PrincipalExe()->SetMD5(md5);
    id->ArquivoListaAutenticados()->SetNome(QStringLiteral("ListaArquivos.txt"));
    id->ArquivoListaAutenticados()->SetMD5(md5);
    for (int i = 1; i <= 5; ++i) {
        // Add returns the new position, which GetObject turns into the entry owned by the list.
        TVOZaECFArquivo* a = id->OutrosArquivos()->GetObject(id->OutrosArquivos()->Add(QStringLiteral("Arquivo%1.so").arg(i)));
        a->SetMD5(md5);
    }
    // Padded on the right to 20 characters: "SERIE1" followed by 14 zeros.
    for (int i = 1; i <= 3; ++i)
        id->ECFsAutorizados()->New()->NumeroSerie = QStringLiteral("SERIE%1").arg(i).leftJustified(20, QLatin1Char('0'));
    return id;
}
