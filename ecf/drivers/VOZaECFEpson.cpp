// The Epson driver's protocol (frame, acknowledgement, reply, return codes, tags) and its
// activation, state, information and tables.
#include "VOZaECFEpson.h"

#include <VOZaDevice.h>
#include <VOZaECFDadosRZ.h>
#include <VOZaECFDono.h>
#include <VOZaECFEscECF.h>
#include <VOZaECFTabelas.h>
#include <VOZaECFTipos.h>
#include <VOZaInformacoes.h>
#include <VOZaPosPrinterTipos.h>

#include <Relogio.h>

#include <QScopeGuard>

#include <algorithm>
#include <unordered_map>

namespace epson {
namespace {

constexpr char STX = '\x02';
constexpr char ETX = '\x03';
constexpr char ACK = '\x06';
constexpr char NAK = '\x15';
constexpr char ESC = '\x1B';
constexpr char FS = '\x1C';
// The printer's progress notice while a long command runs: sequence 0x80, no fields.
const QByteArray Intermediario("\x02\x80\x03" "0085", 7);

// These bytes would be misread inside a frame: STX and ETX are its limits, FS its separator and
// ESC the escape itself. escapa and desescapa both ask here, and they stay each other's inverse
// only while they share this one set.
bool escapavel(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b == 0x02 || b == 0x03 || (b >= 0x1A && b <= 0x1F);
}

// An ESC goes before each byte of the set, ESC included, so data cannot pass for framing. The
// bytes 41 1C 42 become 41 1B 1C 42, and the attribute pair 1B 03 becomes 1B 1B 1B 03.
QByteArray escapa(const QByteArray& texto)
{
    QByteArray r;
    r.reserve(texto.size());
    for (const char c : texto) {
        if (escapavel(c))
            r += ESC;
        r += c;
    }
    return r;
}

// Drops an ESC only when the byte after it is one that escapa would have escaped; an ESC at the
// end, or before another kind of byte, stays as data. The index moves on before the copy, so the
// escaped byte is not examined again and 1B 1B gives a single 1B.
QByteArray desescapa(const QByteArray& texto)
{
    QByteArray r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto.at(i) == ESC && i + 1 < texto.size() && escapavel(texto.at(i + 1)))
            ++i;
        r += texto.at(i);
    }
    return r;
}

// The byte sum modulo 65536 as four upper-case hexadecimal digits.
QByteArray soma(const QByteArray& bytes)
{
    quint32 s = 0;
    for (const char c : bytes)
        s += static_cast<unsigned char>(c);
    // The padding keeps four digits for a small sum too: 0xB0 is sent as 00B0.
    return QByteArray::number(s & 0xFFFF, 16).rightJustified(4, '0').toUpper();
}

// A code or an extension: four hexadecimal digits as two escaped bytes, or two bytes as they are.
bool codigo(const QByteArray& valor, QByteArray& bytes)
{
    // Two bytes are copied without escaping, so a caller that passes them has to have escaped them
    // already. Four digits are decoded and then escaped: "0502" becomes 05 1B 02, three bytes,
    // because 02 needs its ESC.
    if (valor.size() == 2) {
        bytes = valor;
        return true;
    }
    // A wrong length or a character that is no hexadecimal digit returns false with bytes
    // untouched; SetComando and SetExtensao turn that into an exception.
    if (valor.size() != 4)
        return false;
    for (const char c : valor)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    bytes = escapa(QByteArray::fromHex(valor));
    return true;
}

// Two bytes give four digits, and a single 05 is padded to 0005. The input has to be unescaped
// first, since a remaining ESC would add two digits of its own.
QByteArray hex4(const QByteArray& bytes)
{
    return bytes.toHex().toUpper().rightJustified(4, '0');
}

// A field read as a number; 0 when it is none.
qint64 numero(const QByteArray& campo, bool* ok = nullptr)
{
    // The ok flag tells a field that really holds 0 from one that cannot be read. LeConfiguracao
    // needs the difference to keep its earlier decimals when the printer sends no number.
    bool lido = false;
    const qint64 n = campo.trimmed().toLongLong(&lido);
    if (ok)
        *ok = lido;
    return lido ? n : 0;
}

// A money field: an integer in hundredths.
plat::Decimal dinheiro(const QByteArray& campo)
{
    // The text 12345 becomes 123.45. An empty or unreadable field becomes zero and raises no error
    // here.
    return plat::Decimal::deMantissa(numero(campo), 2);
}

// "ddmmyyyy" and "hhnnss"; an invalid date-time when they are not one.
QDateTime dataHora(const QByteArray& data, const QByteArray& hora = QByteArray("000000"))
{
    // The date decides: without a valid one the result is an invalid QDateTime, while a good date
    // with an unreadable time falls back to midnight.
    const QDate d = QDate::fromString(QString::fromLatin1(data.trimmed()), QStringLiteral("ddMMyyyy"));
    const QTime t = QTime::fromString(QString::fromLatin1(hora.trimmed()), QStringLiteral("hhmmss"));
    if (!d.isValid())
        return {};
    return QDateTime(d, t.isValid() ? t : QTime(0, 0));
}

// Several callers recognise a printer error by finding its four-digit code in this text, so the
// message built in AvaliaRetorno has to go on carrying the code.
QString mensagemDe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The number joins group and code, so 0x0304 is group 3, code 4. DescricaoErroEpson reads the text
// as UTF-8, so the literals must stay in that encoding.
struct TextoRetorno {
    quint16 codigo;
    const char* texto;
};

// The printer's return codes: the group in the high byte, the code in the low one.
const TextoRetorno textosRetorno[] = {
    {0x0001, "Erro interno."},
    {0x0002, "Erro de iniciação do equipamento."},
    {0x0003, "Erro de processo interno."},
    {0x0101, "Comando inválido para estado atual."},
    {0x0102, "Comando inválido para documento atual."},
    {0x0106, "Comando aceito apenas fora de intervenção."},
    {0x0107, "Comando aceito apenas dentro de intervenção."},
    {0x0108, "Comando inválido durante processo de scan."},
    {0x0109, "Exceço de intervenções."},
    {0x0201, "Comando com Frame inválido."},
    {0x0202, "Comando inválido."},
    {0x0203, "Campos em excesso."},
    {0x0204, "Campos em falta."},
    {0x0205, "Campo não opcional."},
    {0x0206, "Campo alfanumérico inválido."},
    {0x0207, "Campo alfabético inválido."},
    {0x0208, "Campo numérico inválido."},
    {0x0209, "Campo binário inválido."},
    {0x020A, "Campo imprimível inválido."},
    {0x020B, "Campo hexadecimal inválido."},
    {0x020C, "Campo data inválido."},
    {0x020D, "Campo hora inválido."},
    {0x020E, "Campos com atributos de impressão inválido."},
    {0x020F, "Campo booleano inválido."},
    {0x0210, "Campo com tamanho inválido."},
    {0x0211, "Extensão de comando inválida."},
    {0x0212, "Código de barras não permitido."},
    {0x0213, "Atributos de impressão não permitidos."},
    {0x0214, "Atributos de impressão inválidos."},
    {0x0215, "Código de barras incorretamente definido."},
    {0x0216, "Comando inválido para a porta selecionada."},
    {0x0301, "Erro de hardware."},
    {0x0302, "Impressora não está pronta."},
    {0x0303, "Erro de Impressão."},
    {0x0304, "Falta de papel."},
    {0x0305, "Pouco papel disponível."},
    {0x0306, "Erro em carga ou expulsão do papel."},
    {0x0307, "Característica não suportada pela impressora."},
    {0x0308, "Erro de display."},
    {0x0309, "Sequência de scan inválida."},
    {0x030A, "Número de área de recorte inválido."},
    {0x030B, "Scanner não preparado."},
    {0x030C, "Qualidade de logotipo não suportado pela impressora."},
    {0x030E, "Erro de leitura de microcódigo."},
    {0x0401, "Número de série inválido."},
    {0x0402, "Requer dados de fiscalização já configurados."},
    {0x0501, "Data / Hora não configurada."},
    {0x0502, "Data inválida."},
    {0x0503, "Data em intervalo inválido."},
    {0x0504, "Nome operador inválido."},
    {0x0505, "Número de caixa inválido."},
    {0x0508, "Dados de Cabeçalho ou rodapé inválidos."},
    {0x0509, "Excesso de fiscalização."},
    {0x050C, "Número máximo de meios de pagamento já definidos."},
    {0x050D, "Meio de pagamento já definido."},
    {0x050E, "Meio de pagamento inválido."},
    {0x050F, "Descrição do meio de pagamento inválido."},
    {0x0510, "Valor máximo de desconto inválido."},
    {0x0513, "Logotipo do usuário inválido."},
    {0x0514, "Seqüência de logotipo inválido."},
    {0x0515, "Configuração de display inválida."},
    {0x0516, "Dados do MICR inválidos."},
    {0x0517, "Campo de endereço inválido."},
    {0x0518, "Nome da loja não definido."},
    {0x0519, "Dados fiscais não definidos."},
    {0x051A, "Número seqüencial do ECF inválido."},
    {0x051B, "Simbologia do GT inválida, devem ser todos diferentes."},
    {0x051C, "Número de CNPJ inválido."},
    {0x051D, "Senha de fiscalização inválida."},
    {0x051E, "Último documento deve ser uma redução Z."},
    {0x051F, "Símbolo da moeda igual ao atualmente cadastrado."},
    {0x0520, "Identificação da alíquota não cadastrada."},
    {0x0521, "Alíquota não cadastrada."},
    {0x0601, "Memória de Fita-detalhe esgotada."},
    {0x0605, "Número de série invalido para a Memória de Fita-detalhe."},
    {0x0606, "Memória de Fita-detalhe não iniciada."},
    {0x0607, "Memória de Fita-detalhe não pode estar iniciada."},
    {0x0608, "Número de série da Memória de Fita-detalhe não confere."},
    {0x0609, "Erro Interno na Memória de Fita-detalhe."},
    {0x0701, "Valor inválido para o número do registro."},
    {0x0702, "Valor inválido para o número do item."},
    {0x0703, "Intervalo inválido para a leitura da MFD."},
    {0x0704, "Número de usuário inválido para MFD."},
    {0x0801, "Comando inválido com jornada fiscal fechada."},
    {0x0802, "Comando inválido com jornada fiscal aberta."},
    {0x0803, "Memória Fiscal esgotada."},
    {0x0804, "Jornada fiscal deve ser fechada."},
    {0x0805, "Não há meios de pagamento definidos."},
    {0x0806, "Excesso de meios de pagamento utilizados na jornada fiscal."},
    {0x0807, "Jornada fiscal sem movimento de vendas."},
    {0x0808, "Intervalo de jornada fiscal inválido."},
    {0x0809, "Existem mais dados para serem lidos."},
    {0x080A, "Não existem mais dados para serem lidos."},
    {0x080B, "Não pode abrir jornada fiscal."},
    {0x080C, "Não pode fechar jornada fiscal."},
    {0x080D, "Limite máximo do período fiscal atingido."},
    {0x080E, "Limite máximo do período fiscal não atingido."},
    {0x080F, "Abertura da jornada fiscal não permitida."},
    {0x0901, "Valor muito grande."},
    {0x0902, "Valor muito pequeno."},
    {0x0903, "Itens em excesso."},
    {0x0904, "Alíquotas em excesso."},
    {0x0905, "Desconto ou acréscimos em excesso."},
    {0x0906, "Meios de pagamento em excesso."},
    {0x0907, "Item não encontrado."},
    {0x0908, "Meio de pagamento não encontrado."},
    {0x0909, "Total nulo."},
    {0x090C, "Tipo de pagamento não definido."},
    {0x090F, "Alíquota não encontrada."},
    {0x0910, "Alíquota inválida."},
    {0x0911, "Excesso de meios de pagamento com CDC."},
    {0x0912, "Meio de pagamento com CDC já emitido."},
    {0x0913, "Meio de pagamento com CDC ainda não emitido."},
    {0x0914, "Leitura da Memória Fiscal – intervalo CRZ inválido."},
    {0x0915, "Leitura da Memória Fiscal – intervalo de data inválido."},
    {0x0A01, "Operação não permitida após desconto / acréscimo."},
    {0x0A02, "Operação não permitida após registro de pagamentos.s"},
    {0x0A03, "Tipo de item inválido."},
    {0x0A04, "Linha de descrição em branco."},
    {0x0A05, "Quantidade muito pequena."},
    {0x0A06, "Quantidade muito grande."},
    {0x0A07, "Total do item com valor muito alto."},
    {0x0A08, "Operação não permitida antes do registro de pagamentos."},
    {0x0A09, "Registro de pagamento incompleto."},
    {0x0A0A, "Registro de pagamento finalizado."},
    {0x0A0B, "Valor pago inválido."},
    {0x0A0C, "Valor de desconto ou acréscimo não permitido."},
    {0x0A0E, "Valor não pode ser zero."},
    {0x0A0F, "Operação não permitida antes do registro de itens."},
    {0x0A11, "Cancelamento de desconto e acréscimo somente para item atual."},
    {0x0A12, "Não foi possível cancelar último Cupom Fiscal."},
    {0x0A13, "Último Cupom Fiscal não encontrado."},
    {0x0A14, "Último Comprovante Não-Fiscal não encontrado."},
    {0x0A15, "Cancelamento de CDC necessária."},
    {0x0A16, "Número de item em Cupom Fiscal inválido."},
    {0x0A17, "Operação somente permitida após subtotalização."},
    {0x0A18, "Operação somente permitida durante a venda de itens."},
    {0x0A19, "Operação não permitida em item com desconto ou acréscimo."},
    {0x0A1A, "Dígitos de quantidade inválidos."},
    {0x0A1B, "Dígitos de valor unitário inválido."},
    {0x0A1C, "Não há desconto ou acréscimo a cancelar."},
    {0x0A1D, "Não há item para cancelar."},
    {0x0A1E, "Desconto ou acréscimo somente no item atual."},
    {0x0A1F, "Desconto ou acréscimo já efetuado."},
    {0x0A20, "Desconto ou acréscimo nulo não permitido."},
    {0x0A21, "Valor unitário inválido."},
    {0x0A22, "Quantidade inválida."},
    {0x0A23, "Código de item inválido."},
    {0x0A24, "Descrição inválida."},
    {0x0A25, "Operação de desconto ou acréscimo não permitida."},
    {0x0A26, "Mensagem promocional já impressa."},
    {0x0A27, "Mensagem promocional não pode ser impressa."},
    {0x0A28, "Dados do consumidor já impresso."},
    {0x0A29, "Dados do consumidor somente no fim do documento."},
    {0x0A2A, "Dados do consumidor somente no inicio do documento."},
    {0x0A2B, "Comando Inválido para o item."},
    {0x0E01, "Número de linhas em documento excedido."},
    {0x0E02, "Número do relatório inválido."},
    {0x0E03, "Operação não permitida após registro de itens."},
    {0x0E04, "Registro de valor nulo não permitido."},
    {0x0E05, "Não há desconto a cancelar."},
    {0x0E06, "Não há acréscimo a cancelar."},
    {0x0E07, "Operação somente permitida após subtotalização."},
    {0x0E08, "Operação somente permitida durante registro de itens."},
    {0x0E09, "Operação não-fiscal inválida."},
    {0x0E0A, "Último comprovante Não-Fiscal não encontrado."},
    {0x0E0B, "Meio de pagamento não encontrado."},
    {0x0E0C, "Não foi possível imprimir nova via."},
    {0x0E0D, "Não foi possível realizar reimpressão."},
    {0x0E0E, "Não foi possível imprimir nova parcela."},
    {0x0E0F, "Não há mais parcelas a imprimir."},
    {0x0E10, "Registro de item Não-Fiscal inválido."},
    {0x0E11, "Desconto ou acréscimo já efetuado."},
    {0x0E12, "Valor de desconto ou acréscimo inválido."},
    {0x0E13, "Não foi possível cancelar o item."},
    {0x0E14, "Itens em excesso."},
    {0x0E15, "Operação Não-Fiscal não cadastrada."},
    {0x0E16, "Excesso de relatórios / operações não-fiscais cadastradas."},
    {0x0E17, "Relatório não encontrado."},
    {0x0E18, "Comando não permitido."},
    {0x0E19, "Comando não permitido em operações não-fiscais para movimento de monetário."},
    {0x0E1A, "Comando permitido apenas em operações não-fiscais para movimento de monetário."},
    {0x0E1B, "Número de parcelas inválido para a emissão de CCD"},
    {0x0E1C, "Operação não fiscal já cadastrada."},
    {0x0E1D, "Relatório gerencial já cadastrado."},
    {0x0E1E, "Relatório Gerencial Inválido."},
    {0x1201, "Configuração de cheque não registrada."},
    {0x1202, "Configuração de cheque não encontrada."},
    {0x1203, "Valor do cheque já impresso."},
    {0x1204, "Nominal ao cheque já impresso."},
    {0x1205, "Linhas adicionais no cheque já impresso."},
    {0x1206, "Autenticação já impressa."},
    {0x1207, "Número máximo de autenticações já impresso."},
    {0xFFFF, "Erro desconhecido."},
};

// Built from the table at the first call and kept until the program ends, so a lookup does not
// scan the list. If a code were listed twice, emplace would keep the first text.
const std::unordered_map<quint16, const char*>& mapaRetorno()
{
    static const std::unordered_map<quint16, const char*> mapa = [] {
        std::unordered_map<quint16, const char*> m;
        for (const TextoRetorno& t : textosRetorno)
            m.emplace(t.codigo, t.texto);
        return m;
    }();
    return mapa;
}

// The attributes the formatting tags switch, for the whole program: every Epson driver, and the
// ESC/ECF driver on an Epson printer, prints with the same ones until a tag changes them.
bool expandido = false;
bool negrito = false;
bool sublinhado = false;

}  // namespace
}  // namespace epson

using namespace epson;

// --- the command ---------------------------------------------------------------------------------------

TVOZaECFEpsonComando::TVOZaECFEpsonComando() : fsExtensao(2, '\0') {}

// Starts a new command: parameters, extension and timeout of the previous one are wiped, so
// SetExtensao, the AddParam methods and a timeout have to come after this call. The sequence
// counts up to 0xFF and then goes to 0x81, stepping over 0x80, which is the number of the
// printer's progress notice.
void TVOZaECFEpsonComando::SetComando(const QByteArray& Value)
{
    // The sequence moves on first, so a refused command never leaves its number to the next one.
    fsSeq = fsSeq >= 0xFF ? 0x81 : quint8(fsSeq + 1);
    fsParams.clear();
    fsExtensao = QByteArray(2, '\0');
    fsTimeOut = 0;
    fsComando.clear();
    if (!codigo(Value, fsComando))
        throw EVOZaECFErro(QStringLiteral("Comando Epson deve ter 4 Caracteres em Hexadecimal"));
}

// The value is decoded into a local first, so a malformed extension throws and leaves the current
// one in place.
void TVOZaECFEpsonComando::SetExtensao(const QByteArray& Value)
{
    QByteArray bytes;
    if (!codigo(Value, bytes))
        throw EVOZaECFErro(QStringLiteral("Extensao de Comando Epson deve ter 4 Caracteres em Hexadecimal"));
    fsExtensao = bytes;
}

// Parameters are stored already escaped: FrameEnvio appends them as they are, and FrameEnvioDLL
// has to undo the escaping.
void TVOZaECFEpsonComando::AddParamString(const QByteArray& AString)
{
    fsParams.append(escapa(AString));
}

void TVOZaECFEpsonComando::AddParamInteger(qint64 AInteger)
{
    AddParamString(QByteArray::number(AInteger));
}

// A fraction travels as a whole number scaled by a power of ten: with two decimals 18.00 becomes
// 1800 and 1.5 becomes 150. Rounding happens before the integer part is taken, so further decimals
// are not simply cut off.
void TVOZaECFEpsonComando::AddParamDouble(const plat::Decimal& ADouble, int CasasDecimais)
{
    plat::Decimal escala(1);
    for (int i = 0; i < CasasDecimais; ++i)
        escala *= plat::Decimal(10);
    AddParamInteger((ADouble * escala).arredondado(0).parteInteira());
}

void TVOZaECFEpsonComando::AddParamBool(bool ABool)
{
    AddParamString(ABool ? "S" : "N");
}

// 'H' and 'T' send the time alone, 14:05:09 as 140509. Any other letter, the lower-case ones
// included, sends the date as eight digits: day, month, year.
void TVOZaECFEpsonComando::AddParamDateTime(const QDateTime& ADateTime, char Tipo)
{
    if (Tipo == 'H' || Tipo == 'T')
        AddParamString(ADateTime.time().toString(QStringLiteral("hhmmss")).toLatin1());
    else
        AddParamString(ADateTime.date().toString(QStringLiteral("ddMMyyyy")).toLatin1());
}

// The layout is STX, sequence, command, FS, extension, an FS before each parameter, ETX, and then
// the sum of everything from STX to ETX. Sequence 0x81 with command 0905 and extension 0000 gives
// 02 81 09 05 1C 00 00 03; the bytes add up to 0xB0, so 00B0 follows. Nothing is escaped here,
// because the parts were escaped when they were stored.
QByteArray TVOZaECFEpsonComando::FrameEnvio() const
{
    QByteArray frame;
    frame += STX;
    frame += char(fsSeq);
    frame += fsComando;
    frame += FS;
    frame += fsExtensao;
    for (const QByteArray& p : fsParams) {
        frame += FS;
        frame += p;
    }
    frame += ETX;
    return frame + soma(frame);
}

// The form for the library is text: command and extension in hexadecimal and the parameters
// unescaped, joined by '|', as in 0902|0001|5. A '|' inside a parameter would start a new field,
// so it is replaced by '/'. There is no sequence and no sum in it.
QByteArray TVOZaECFEpsonComando::FrameEnvioDLL() const
{
    QByteArray linha = hex4(desescapa(fsComando)) + '|' + hex4(desescapa(fsExtensao));
    for (const QByteArray& p : fsParams) {
        QByteArray texto = desescapa(p);
        texto.replace('|', '/');
        linha += '|' + texto;
    }
    return linha;
}

// --- the reply -----------------------------------------------------------------------------------------

TVOZaECFEpsonResposta::TVOZaECFEpsonResposta(TVOZaECFEpson* AOwner) : fsOwner(AOwner) {}

// SetResposta starts with this, and EnviaComando_ECF passes an empty reply before it sends. After
// a failed exchange the return code is therefore empty and not that of the previous command, which
// GetSubtotal and GetTotalPago count on when they examine it in their catch blocks.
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

// Accepts the library's text or the serial frame and fills the same members from both, so Param
// and the cached replies work alike on either kind of port. An empty value only clears the object.
// For a frame the parameters are assigned last, so an exception leaves them empty.
void TVOZaECFEpsonResposta::SetResposta(const QByteArray& Value)
{
    Limpa();
    if (Value.isEmpty())
        return;
    fsResposta = Value;

    // The library's answer: 20 characters of status, "|:|", the data fields.
    if (Value.mid(20, 3) == "|:|") {
        // The first eight characters are not used. The twelve after them are three words of four
        // digits: printer status, fiscal status and return code. A status that is not hexadecimal
        // reads as 0.
        const auto hexa = [&](int inicio) {
            bool ok = false;
            const int v = Value.mid(inicio, 4).toInt(&ok, 16);
            return ok ? v : 0;
        };
        fsStatusPrinter = hexa(8);
        fsStatusFiscal = hexa(12);
        fsRetorno = QString::fromLatin1(Value.mid(16, 4)).toUpper();
        // The data begins at character 23, after 20 of status and 3 of the mark. Empty data still
        // gives one empty field, because split returns at least one element.
        for (const QByteArray& p : Value.mid(23).split('|'))
            fsParams.append(p);
        return;
    }

    if (Value.at(0) != STX)
        throw EVOZaECFErro(QStringLiteral("Resposta inválida. Não inicia com STX (02)"));
    // Four digits of sum follow the ETX, so it stands fifth from the end: in a 12-byte reply at
    // index 7. A reply shorter than five bytes makes this negative and is refused in the same way
    // as a missing ETX.
    const qsizetype posETX = Value.size() - 5;
    if (posETX < 0 || Value.at(posETX) != ETX)
        throw EVOZaECFErro(QStringLiteral("Resposta inválida. Não finaliza com ETX (03)"));
    // The sum covers everything from STX through ETX. With the check switched off in the owner, or
    // without an owner, fsChkSum stays empty and the four digits are ignored.
    if (fsOwner && fsOwner->VerificaChecksum()) {
        fsChkSum = Value.right(4);
        if (soma(Value.left(posETX + 1)) != fsChkSum)
            throw EVOZaECFErro(QStringLiteral("Resposta inválida. CheckSum da Resposta não está correto."));
    }
    // The ETX can stand at index 2 at the earliest, which leaves index 1 for the sequence byte.
    if (posETX < 2)
        throw EVOZaECFErro(QStringLiteral("Resposta inválida. Num.Sequencia inválido"));
    fsSeq = quint8(Value.at(1));

    // The fields: an FS ends one unless an ESC stands before it.
    QList<QByteArray> campos;
    QByteArray campo;
    // Splitting and unescaping happen in one pass, since unescaping first would turn an FS that
    // belongs to the data into a separator. The pair 1B 1C adds 1C to the field, while a bare 1C
    // closes it. No FS follows the last field, so that one is appended after the loop.
    for (qsizetype i = 2; i < posETX; ++i) {
        const char c = Value.at(i);
        if (c == ESC && i + 1 < posETX && escapavel(Value.at(i + 1))) {
            campo += Value.at(++i);
        } else if (c == FS) {
            campos.append(campo);
            campo.clear();
        } else {
            campo += c;
        }
    }
    campos.append(campo);
    // The four fields required are the printer status, the fiscal status, one that is dropped
    // unread, and the return code. Data fields come after these and may be absent.
    if (campos.size() < 4)
        throw EVOZaECFErro(QStringLiteral("Resposta Incompleta"));

    // Reads two bytes with the high one first: C0 01 is 0xC001. The length is tested on the
    // unescaped field, so an ESC on the line does not count towards the two.
    const auto palavra = [](const QByteArray& bytes, const QString& erro) {
        if (bytes.size() != 2)
            throw EVOZaECFErro(erro + QStringLiteral("\r\nCampo com %1 bytes, esperados 2").arg(bytes.size()));
        return (static_cast<unsigned char>(bytes.at(0)) << 8) | static_cast<unsigned char>(bytes.at(1));
    };
    fsStatusPrinter = palavra(campos.takeFirst(), QStringLiteral("Resposta Inválida. Erro ao calcular Status da Impressora"));
    fsStatusFiscal = palavra(campos.takeFirst(), QStringLiteral("Resposta Inválida. Erro ao calcular Status Fiscal"));
    campos.removeFirst();
    const QByteArray retorno = campos.takeFirst();
    // Called only for its length check; the code itself is kept as text, 03 04 as "0304", the form
    // in which callers compare it.
    palavra(retorno, QStringLiteral("Resposta Inválida. Erro ao calcular Cod.Retorno"));
    fsRetorno = QString::fromLatin1(hex4(retorno));
    // One empty field behind the return code is removed, so that index 0 in Param is the first
    // data field. Only one goes: if the first data field is itself empty, it keeps its place.
    if (!campos.isEmpty() && campos.first().isEmpty())
        campos.removeFirst();
    fsParams = campos;
}

// Splits the code into the two bytes the table is ordered by: "0304" gives group 3 and code 4. The
// result is empty when there is no code or the table has no text for it, and AvaliaRetorno reads
// an empty text as success.
QString TVOZaECFEpsonResposta::DescRetorno() const
{
    bool ok = false;
    const int codigo = fsRetorno.toInt(&ok, 16);
    if (!ok)
        return {};
    return DescricaoErroEpson(quint8(codigo >> 8), quint8(codigo & 0xFF));
}

// --- the driver ----------------------------------------------------------------------------------------

TVOZaECFEpson::TVOZaECFEpson(QObject* AOwner)
    : TVOZaECFClass(AOwner),
      fsEpsonComando(std::make_unique<TVOZaECFEpsonComando>()),
      fsEpsonResposta(std::make_unique<TVOZaECFEpsonResposta>(this))
{
    // This is only the starting speed: when the printer stays silent at it, Ativar tries 115200.
    fpDevice->SetBaud(38400);
    fpDevice->SetParity(pNone);
    fpDevice->SetStop(s1);
    fpDevice->SetData(8);
    fpDevice->SetHandShake(hsDTR_DSR);
    fpModeloStr = QStringLiteral("Epson");
    fpRFDID = QStringLiteral("EP");
    // The printer tells its width at the first activation.
    fpColunas = -1;
    fpMFD = true;
    fpTermica = true;
    fpIdentificaConsumidorRodape = true;
    fpPaginaDeCodigo = 850;
    fsDataHoraSB = plat::Agora();
    LimpaCache(true);
}

TVOZaECFEpson::~TVOZaECFEpson() = default;

// --- one command ---------------------------------------------------------------------------------------

QByteArray TVOZaECFEpson::EnviaComando_ECF(const QByteArray& cmd)
{
    // A non-empty text carries command, extension and parameters separated by FS, and the
    // extension is 0000 when left out. An empty text means that the command already stands in
    // fsEpsonComando, as EnviaComandoEpson and ProgramaAliquota leave it; calling SetComando again
    // would erase it.
    if (!cmd.isEmpty()) {
        const QList<QByteArray> partes = cmd.split(FS);
        fsEpsonComando->SetComando(partes.at(0));
        fsEpsonComando->SetExtensao(partes.size() > 1 ? partes.at(1) : QByteArray("0000"));
        for (qsizetype i = 2; i < partes.size(); ++i)
            fsEpsonComando->AddParamString(partes.at(i));
    }
    fsEpsonResposta->SetResposta(QByteArray());
    fpComandoEnviado.clear();
    fpRespostaComando.clear();

    // With the library there is no exchange of single bytes here, but the return code goes through
    // the same check as a serial reply.
    if (fsUsarDLL) {
        EnviaComandoDLL();
        AvaliaRetorno();
        return {};
    }

    // Built once: a retransmission sends the same bytes with the same sequence, so the printer
    // answers a command it has already run again instead of running it twice.
    const QByteArray frame = fsEpsonComando->FrameEnvio();
    fsBytesIn = 0;
    fsByteACK = 0;
    const int timeOutAnterior = TimeOut();
    // A command can lengthen the configured wait but not shorten it: with 3 configured and 10
    // asked for, 10 applies to this command alone. The guard below restores the old value and
    // makes the pause after the command on every way out, exceptions included.
    SetTimeOut(qMax(timeOutAnterior, fsEpsonComando->TimeOut()));
    SetDeadlockTimeout(2000);
    const auto volta = qScopeGuard([this, timeOutAnterior] {
        SetTimeOut(timeOutAnterior);
        plat::Esperar(fsIntervaloAposComando);
    });

    // Repeats until the printer answers with ACK, or with STX when its reply comes straight away.
    // The input is purged before each transmission so that a leftover byte is not taken for the
    // answer. When TransmitirComando returns false, the next round starts without waiting for a
    // byte.
    while (fsByteACK != quint8(STX) && fsByteACK != quint8(ACK)) {
        fsByteACK = 0;
        SerialPurge();
        if (!TransmitirComando(frame))
            continue;
        fpComandoEnviado = frame;
        if (fpDevice->HandShake() == hsDTR_DSR)
            SetDTR(true);
        if (!fpDevice->CTS())
            SetRTS(false);
        try {
            quint8 b = 0;
            // A failed read is folded into 0, the same as no byte at all, so both end in the
            // message that the printer does not answer. Ativar looks for the "(ACK = 0)" in that
            // message before it tries the other speed, so the wording has to stay in step with it.
            try {
                if (!SerialRecvByte(TimeOut() * 1000, b))
                    b = 0;
            } catch (const std::exception&) {
                b = 0;
            }
            fsByteACK = b;
            GravaLog("    RX <- ACK = " + QByteArray::number(fsByteACK));
            if (fsByteACK == 0)
                throw EVOZaECFSemResposta(QStringLiteral("Impressora %1 não responde (ACK = 0)").arg(ModeloStr()));
            if (fsByteACK == quint8(NAK))
                throw EVOZaECFSemResposta(
                    QStringLiteral("Impressora %1 não reconheceu o Comando\r\n (NACK)").arg(ModeloStr()));
            if (fsByteACK != quint8(STX) && fsByteACK != quint8(ACK))
                throw EVOZaECFSemResposta(QStringLiteral("Erro. Resposta da Impressora %1 inválida\r\n (ACK = %2)")
                                              .arg(ModeloStr())
                                              .arg(fsByteACK));
        } catch (const EVOZaECFSemResposta& e) {
            SerialPurge();
            const QString pergunta = e.mensagem() +
                                     QStringLiteral("\r\n\r\nSe o problema persistir, verifique os cabos, ou\r\n"
                                                    "experimente desligar a impressora durante 5 seg,\r\n"
                                                    "liga-la novamente, e repetir a operação...");
            // After a yes the loop sends the same frame again, because the byte kept in fsByteACK
            // is still neither STX nor ACK. A no passes the error on to the caller.
            if (!PerguntaRetentar(pergunta, QStringLiteral("LerACK")))
                throw;
        }
    }

    LerResposta();
    AvaliaRetorno();
    return {};
}

// A reply counts as an error only when its code has a text in the table; 0000 has none and passes.
// Lack of paper, 0304, is left to TrataErroSemPapel, and the other codes are thrown with number
// and text in the message.
void TVOZaECFEpson::AvaliaRetorno()
{
    const QString descricao = fsEpsonResposta->DescRetorno();
    if (descricao.isEmpty())
        return;
    const QString mensagem = QStringLiteral("Erro retornado pela Impressora: %1\r\n\r\nErro: %2 - %3")
                                 .arg(ModeloStr(), fsEpsonResposta->Retorno(), descricao);
    if (fsEpsonResposta->Retorno() == QLatin1String("0304"))
        TrataErroSemPapel();
    else
        throw EVOZaECFSemResposta(mensagem);
}

// Examines the bytes gathered so far and tells whether they are the reply being waited for. A
// whole frame is parsed and acknowledged. A damaged one, or one with another sequence, empties the
// buffer and returns false, so the wait goes on. With the library there is nothing to collect from
// the line, so the answer is true at once.
bool TVOZaECFEpson::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    if (fsUsarDLL)
        return true;
    // The printer may answer at once, without its acknowledgement: that byte was the reply's first.
    if (fsByteACK == quint8(STX)) {
        Retorno.prepend(STX);
        // Cleared so that the next call, with more bytes in the buffer, does not put a second STX
        // in front.
        fsByteACK = 0;
    }
    // A frame is whole when exactly four bytes follow its last ETX. The progress notice meets this
    // as well: its ETX is at index 2, and 2 + 1 + 4 is its size of 7. That is why it has to be
    // filtered out before parsing.
    const auto completa = [&Retorno] {
        return Retorno.startsWith(STX) && Retorno.size() > 6 && Retorno.size() == Retorno.lastIndexOf(ETX) + 1 + 4;
    };
    bool completo = completa();
    // New bytes renew the deadline, so the timeout measures the printer's silence and not the
    // length of the reply. A progress notice renews it too, which keeps a long command from
    // running out of time.
    if (Retorno.size() > fsBytesIn)
        TempoLimite = plat::Agora().addSecs(TimeOut());
    fsBytesIn = int(Retorno.size());

    // The progress notice of a long command is no reply: dropped unacknowledged (more than one may
    // have come in the same read).
    while (completo && Retorno.startsWith(Intermediario)) {
        // What remains is judged again. A notice on its own leaves an empty buffer and the reading
        // continues; a notice with part of the reply behind it is not whole yet, so it stays in
        // the buffer until the rest has come.
        Retorno.remove(0, Intermediario.size());
        fsBytesIn = int(Retorno.size());
        completo = completa();
        GravaLog(QByteArray(16, ' ') + "RI" + (completo ? "+" : "-"), true);
    }

    if (completo) {
        // Any error found by SetResposta ends in a NAK, which asks the printer to repeat the
        // reply. The purge comes before it so that remains of the damaged frame do not mix with
        // the repetition.
        try {
            fsEpsonResposta->SetResposta(Retorno);
        } catch (const std::exception& e) {
            GravaLog("   " + QByteArray(e.what()));
            GravaLog("   Pacote Inválido, NACK enviado: " + TVOZaDevice::TraduzirBytes(Retorno));
            SerialPurge();
            SerialSendByte(quint8(NAK));
            Retorno.clear();
            return false;
        }
        // The ACK goes out before the sequences are compared, so a late answer to an earlier
        // command is acknowledged too, then discarded while the right one is awaited.
        SerialSendByte(quint8(ACK));
        if (fsEpsonResposta->Seq() != fsEpsonComando->Seq()) {
            GravaLog("   Sequencia de Resposta (" + QByteArray::number(fsEpsonResposta->Seq()) + ")" +
                         "diferente da enviada (" + QByteArray::number(fsEpsonComando->Seq()) +
                         "). Bloco Desprezado: " + TVOZaDevice::TraduzirBytes(Retorno));
            Retorno.clear();
            return false;
        }
    }
    return completo;
}

// Prepares the command and sends it with an empty text, which tells EnviaComando_ECF to use what
// is prepared. The pointer returned is the driver's single reply object: the next command or the
// next read from a cache overwrites it, so the caller must take its fields before that and must
// not delete it.
TVOZaECFEpsonResposta* TVOZaECFEpson::EnviaComandoEpson(const QByteArray& Log, const QByteArray& Comando,
                                                 const QByteArray& Extensao, const QList<QByteArray>& Params)
{
    fsEpsonComando->SetComando(Comando);
    fsEpsonComando->SetExtensao(Extensao);
    for (const QByteArray& p : Params)
        fsEpsonComando->AddParamString(p);
    fpComandoLOG = Log;
    EnviaComando(QByteArray());
    return fsEpsonResposta.get();
}

// Reads the reply parsed last, whether it came from a command or from a cache. A missing field
// throws and is not read as empty, so a method that accepts a short reply has to look at Params()
// itself, as GetTipoUltimoDocumento does.
QByteArray TVOZaECFEpson::Param(int Indice) const
{
    const QList<QByteArray>& p = fsEpsonResposta->Params();
    if (Indice < 0 || Indice >= p.size())
        throw EVOZaECFErro(QStringLiteral("Índice de lista fora dos limites (%1)").arg(Indice));
    return p.at(Indice);
}

// The work is done in a free function that takes any TVOZaECFClass, so another driver can produce
// the same bytes.
QByteArray TVOZaECFEpson::TraduzirTag(const QByteArray& ATag)
{
    return TraduzirTagEpson(ATag, this);
}

QByteArray TVOZaECFEpson::TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo)
{
    return TraduzirTagBlocoEpson(ATag, Conteudo, this);
}

// --- activation ------------------------------------------------------------------------------------------

void TVOZaECFEpson::Ativar()
{
    if (fpAtivo)
        return;
    GravaLog("VOZaDevice.Ativar");
    // Cleared first and set only once the library's port is open. If loading or opening fails,
    // commands and Desativar do not act as though the library were in use.
    fsUsarDLL = false;
    if (fpDevice->IsDLLPort()) {
        CarregaFuncoesDLL();
        fpPaginaDeCodigo = 852;
        AbrePortaDLL();
        fsUsarDLL = true;
    } else if (!fpDevice->IsSerialPort()) {
        throw EVOZaECFErro(
            QStringLiteral("A impressora: %1 requer\r\nPorta Serial:  (COM1, COM2, COM3, ...)").arg(ModeloStr()));
    }
    TVOZaECFClass::Ativar();

    // Whatever was remembered about the printer is dropped, because the getters trust a non-empty
    // member and would return the values of an earlier activation.
    fsNumVersao.clear();
    fsNumECF.clear();
    fsNumLoja.clear();
    fsCNPJ.clear();
    fsIE.clear();
    fsIM.clear();
    fsCliche.clear();
    fsUsuarioAtual.clear();
    fsSubModeloECF.clear();
    fsDataHoraSB = plat::Agora();
    LimpaCache(true);

    try {
        try {
            LeConfiguracao();
        } catch (const EVOZaECFErro& e) {
            // A printer silent at this speed may be set to the other one it knows.
            if (!fsTentaDetectarVelocidade || !e.mensagem().contains(QLatin1String("(ACK = 0)")))
                throw;
            // The two known speeds are exchanged once. At any other speed the first error goes on
            // unchanged, and a failure of the second attempt is not retried.
            const int baud = fpDevice->Baud();
            if (baud == 38400)
                fpDevice->SetBaud(115200);
            else if (baud == 115200)
                fpDevice->SetBaud(38400);
            else
                throw;
            LeConfiguracao();
        }
    } catch (...) {
        // Activation is all or nothing: if the configuration cannot be read at either speed, the
        // driver is deactivated before the error reaches the caller.
        Desativar();
        throw;
    }
}

void TVOZaECFEpson::LeConfiguracao()
{
    try {
        // Columns, decimals and the cheque and CMC7 devices do not change while the program runs:
        // read once, at the first activation that gets them all.
        if (fpColunas < 0) {
            EnviaComandoEpson("Ativar: colunas", "0905");
            // The printer answered: the speed is right.
            fsTentaDetectarVelocidade = false;
            // Fewer than 48 columns, or a field that is no number and so reads as 0, gives 48.
            const int colunas = qMax(48, int(numero(Param(0))));

            EnviaComandoEpson("Ativar: casas decimais", "0585");
            bool ok = false;
            // Each of the two decimal settings is replaced only by a readable number, otherwise
            // the value it had stays.
            qint64 n = numero(Param(0), &ok);
            if (ok)
                fpDecimaisQtd = int(n);
            n = numero(Param(1), &ok);
            if (ok)
                fpDecimaisPreco = int(n);

            EnviaComandoEpson("Ativar: cheque e CMC7", "090A");
            fsImprimeCheque = Param(4) == "S";
            fsLeituraCMC7 = Param(14) == "S";
            // Assigned last on purpose of the test above: while it is negative the whole block
            // runs again, so a failure halfway makes the next activation read everything anew.
            fpColunas = colunas;
        }
        // Evaluated at every activation, because Ativar empties the submodel and GetSubModeloECF
        // then asks the printer again.
        fsIsFBIII = GetSubModeloECF().contains(QLatin1String("FBIII"));
    } catch (const std::exception& e) {
        // The text of the cause is kept inside the new message, since Ativar searches it for the
        // sign of a silent printer.
        throw EVOZaECFNaoInicializado(
            QStringLiteral("Erro inicializando a impressora %1\r\n%2").arg(ModeloStr(), mensagemDe(e)));
    }
}

void TVOZaECFEpson::Desativar()
{
    if (fsUsarDLL && fpAtivo) {
        // An error while the library's port is closing is swallowed, so the base class is still
        // deactivated after it.
        try {
            FechaPortaDLL(false);
        } catch (...) {
        }
    }
    TVOZaECFClass::Desativar();
}

// --- the reply caches ------------------------------------------------------------------------------------

QByteArray TVOZaECFEpson::GetRet0906()
{
    // The whole reply is kept and not its separate fields; CampoCache parses it again at each
    // read. An empty member is the sign that the printer must be asked, so after an operation that
    // changes these values LimpaCache has to run or the old ones are returned.
    if (fsRet0906.isEmpty())
        fsRet0906 = EnviaComandoEpson("GetRet0906", "0906")->Resposta();
    return fsRet0906;
}

QByteArray TVOZaECFEpson::GetRet0907()
{
    if (fsRet0907.isEmpty())
        fsRet0907 = EnviaComandoEpson("GetRet0907", "0907")->Resposta();
    return fsRet0907;
}

QByteArray TVOZaECFEpson::GetRet080A()
{
    if (fsRet080A.isEmpty())
        fsRet080A = EnviaComandoEpson("GetRet080A", "080A")->Resposta();
    return fsRet080A;
}

void TVOZaECFEpson::LimpaCache(bool Todos)
{
    fsRet0906.clear();
    fsRet0907.clear();
    fsRet080A.clear();
    if (Todos && RespostasComando())
        RespostasComando()->Clear();
}

// Parsing the cached reply overwrites fsEpsonResposta, so the fields, status and return code of
// the last real command are lost. A caller that still needs them has to copy them before it uses a
// getter based on a cache.
QByteArray TVOZaECFEpson::CampoCache(const QByteArray& Cache, int Indice)
{
    fsEpsonResposta->SetResposta(Cache);
    return Param(Indice);
}

// The total getters below differ only in the position they ask for, so several of them cost a
// single 0906 command while the cache holds.
plat::Decimal TVOZaECFEpson::ValorCache0906(int Indice)
{
    return dinheiro(CampoCache(GetRet0906(), Indice));
}

QDateTime TVOZaECFEpson::DataHoraCache080A(int IndiceData)
{
    // The time is the field right after the date, and Param can read it directly because
    // CampoCache has just parsed the same reply. Index 0 uses fields 0 and 1; index 2 uses fields
    // 2 and 3.
    const QByteArray cache = GetRet080A();
    const QByteArray data = CampoCache(cache, IndiceData);
    return dataHora(data, Param(IndiceData + 1));
}

// --- information -----------------------------------------------------------------------------------------

QDateTime TVOZaECFEpson::GetDataHora()
{
    // Sent at each call, since a cached clock would stand still.
    EnviaComandoEpson("GetDataHora", "0502");
    return dataHora(Param(0), Param(1));
}

QString TVOZaECFEpson::GetNumCupom()
{
    // This counter and those after it, up to GetNumNCN, come from one 0907 reply, so reading them
    // together costs one command. They are returned as the text the printer sent, with its leading
    // zeros.
    return QString::fromLatin1(CampoCache(GetRet0907(), 0));
}

QString TVOZaECFEpson::GetNumCRZ()
{
    return QString::fromLatin1(CampoCache(GetRet0907(), 1));
}

QString TVOZaECFEpson::GetNumCRO()
{
    return QString::fromLatin1(CampoCache(GetRet0907(), 2));
}

QString TVOZaECFEpson::GetNumGNF()
{
    return QString::fromLatin1(CampoCache(GetRet0907(), 3));
}

QString TVOZaECFEpson::GetNumCDC()
{
    return QString::fromLatin1(CampoCache(GetRet0907(), 4));
}

QString TVOZaECFEpson::GetNumGNFC()
{
    return QString::fromLatin1(CampoCache(GetRet0907(), 5));
}

QString TVOZaECFEpson::GetNumGRG()
{
    return QString::fromLatin1(CampoCache(GetRet0907(), 6));
}

QString TVOZaECFEpson::GetNumCCF()
{
    return QString::fromLatin1(CampoCache(GetRet0907(), 7));
}

QString TVOZaECFEpson::GetNumCFC()
{
    return QString::fromLatin1(CampoCache(GetRet0907(), 8));
}

QString TVOZaECFEpson::GetNumCFD()
{
    return QString::fromLatin1(CampoCache(GetRet0907(), 9));
}

QString TVOZaECFEpson::GetNumNCN()
{
    // The positions jump from 9 to 11: field 10 of the reply is not read by these getters.
    return QString::fromLatin1(CampoCache(GetRet0907(), 11));
}

// One 0507 reply fills seven members. The texts are decoded from the printer's code page, while
// the cliche stays as trimmed raw bytes.
void TVOZaECFEpson::LeIdentificacao()
{
    EnviaComandoEpson("GetNumLoja", "0507");
    const auto texto = [this](int i) { return DecodificarPaginaDeCodigoECF(Param(i)).trimmed(); };
    fsCNPJ = texto(5);
    fsIE = texto(6);
    fsCliche = Param(0).trimmed();
    fsIM = texto(7);
    fsUsuarioAtual = texto(11);
    fsNumECF = texto(8);
    QString loja;
    // Only the digits of the field are kept, so "Loja 12" gives 12. Without any digit fsNumLoja
    // stays empty, and GetNumLoja then asks the printer at each call.
    for (const QChar c : texto(9))
        if (c.isDigit())
            loja += c;
    fsNumLoja = loja;
}

QString TVOZaECFEpson::GetNumLoja()
{
    if (fsNumLoja.isEmpty())
        LeIdentificacao();
    return fsNumLoja;
}

QString TVOZaECFEpson::GetNumECF()
{
    // This getter and the five after it load through GetNumLoja, which sends 0507 only while the
    // store number is empty. When the store number is known, a field that the printer left blank
    // is returned empty without another command.
    if (fsNumECF.isEmpty())
        GetNumLoja();
    return fsNumECF;
}

QString TVOZaECFEpson::GetCNPJ()
{
    if (fsCNPJ.isEmpty())
        GetNumLoja();
    return fsCNPJ;
}

QString TVOZaECFEpson::GetIE()
{
    if (fsIE.isEmpty())
        GetNumLoja();
    return fsIE;
}

QString TVOZaECFEpson::GetIM()
{
    if (fsIM.isEmpty())
        GetNumLoja();
    return fsIM;
}

QByteArray TVOZaECFEpson::GetCliche()
{
    if (fsCliche.isEmpty())
        GetNumLoja();
    return fsCliche;
}

QString TVOZaECFEpson::GetUsuarioAtual()
{
    if (fsUsuarioAtual.isEmpty())
        GetNumLoja();
    return fsUsuarioAtual;
}

// Besides filling the two members it leaves the 0402 reply in fsEpsonResposta. GetNumSerie and
// GetNumSerieMFD read their field from it straight afterwards, so no other command may come in
// between.
void TVOZaECFEpson::Le0402()
{
    EnviaComandoEpson("GetNumSerie", "0402");
    fsSubModeloECF = QString::fromLatin1(Param(3));
    fsNumVersao = QString::fromLatin1(Param(5));
}

QString TVOZaECFEpson::GetNumSerie()
{
    // The serial number is not remembered: each call sends 0402 again.
    Le0402();
    return QString::fromLatin1(Param(0));
}

QString TVOZaECFEpson::GetNumSerieMFD()
{
    Le0402();
    return QString::fromLatin1(Param(1));
}

QString TVOZaECFEpson::GetNumVersao()
{
    // GetNumSerie is called for its side effect, since Le0402 fills fsNumVersao from the same
    // reply.
    if (fsNumVersao.isEmpty())
        GetNumSerie();
    return fsNumVersao;
}

QString TVOZaECFEpson::GetSubModeloECF()
{
    if (fsSubModeloECF.isEmpty())
        Le0402();
    return fsSubModeloECF;
}

QDateTime TVOZaECFEpson::GetDataHoraSB()
{
    try {
        return TVOZaECFClass::GetDataHoraSB();
    } catch (const std::exception&) {
        // When the base class fails to give the date, field 8 of the 0402 reply supplies it. The
        // field holds no time, so the result is at midnight.
        EnviaComandoEpson("GetDataHoraSB", "0402");
        return dataHora(Param(8));
    }
}

QString TVOZaECFEpson::GetPAF()
{
    // IdentificaPAF cuts both texts to 42 characters, so the padding brings the result to a fixed
    // 42 + 1 + 42 = 85, with the MD5 first and the name and version after the bar.
    return fsPAF1.leftJustified(42, QLatin1Char(' ')) + QLatin1Char('|') + fsPAF2.leftJustified(42, QLatin1Char(' '));
}

QDateTime TVOZaECFEpson::GetDataMovimento()
{
    return DataHoraCache080A(0);
}

QDateTime TVOZaECFEpson::GetDataHoraUltimaReducaoZ()
{
    return DataHoraCache080A(2);
}

QString TVOZaECFEpson::GetNumCOOInicial()
{
    return QString::fromLatin1(CampoCache(GetRet080A(), 4));
}

QString TVOZaECFEpson::GetNumReducoesZRestantes()
{
    return QString::fromLatin1(CampoCache(GetRet080A(), 7));
}

plat::Decimal TVOZaECFEpson::GetGrandeTotal()
{
    return ValorCache0906(0);
}

plat::Decimal TVOZaECFEpson::GetVendaBruta()
{
    return ValorCache0906(1);
}

plat::Decimal TVOZaECFEpson::GetTotalCancelamentos()
{
    return ValorCache0906(2);
}

plat::Decimal TVOZaECFEpson::GetTotalDescontos()
{
    return ValorCache0906(3);
}

plat::Decimal TVOZaECFEpson::GetTotalAcrescimos()
{
    return ValorCache0906(8);
}

plat::Decimal TVOZaECFEpson::GetTotalTroco()
{
    return ValorCache0906(14);
}

plat::Decimal TVOZaECFEpson::GetTotalSubstituicaoTributaria()
{
    return ValorCache0906(15);
}

plat::Decimal TVOZaECFEpson::GetTotalIsencao()
{
    return ValorCache0906(16);
}

plat::Decimal TVOZaECFEpson::GetTotalNaoTributado()
{
    return ValorCache0906(17);
}

plat::Decimal TVOZaECFEpson::GetTotalCancelamentosISSQN()
{
    return ValorCache0906(5);
}

plat::Decimal TVOZaECFEpson::GetTotalDescontosISSQN()
{
    return ValorCache0906(6);
}

plat::Decimal TVOZaECFEpson::GetTotalAcrescimosISSQN()
{
    return ValorCache0906(9);
}

plat::Decimal TVOZaECFEpson::GetTotalSubstituicaoTributariaISSQN()
{
    return ValorCache0906(18);
}

plat::Decimal TVOZaECFEpson::GetTotalIsencaoISSQN()
{
    return ValorCache0906(19);
}

plat::Decimal TVOZaECFEpson::GetTotalNaoTributadoISSQN()
{
    return ValorCache0906(20);
}

plat::Decimal TVOZaECFEpson::GetTotalCancelamentosOPNF()
{
    return ValorCache0906(11);
}

plat::Decimal TVOZaECFEpson::GetTotalDescontosOPNF()
{
    return ValorCache0906(12);
}

plat::Decimal TVOZaECFEpson::GetTotalAcrescimosOPNF()
{
    return ValorCache0906(13);
}

plat::Decimal TVOZaECFEpson::GetSubtotal()
{
    // A subtotal already stored is answered without a command until LimpaCache(true) drops it. It
    // is stored as the printer's own text in hundredths, so both ways out convert it with
    // dinheiro.
    if (TVOZaInformacao* guardado = RespostasComando()->FindFieldByName(QStringLiteral("SubTotal")))
        return dinheiro(guardado->AsString().toLatin1());
    try {
        // GetEstado is an argument here, so its own commands finish before this one is sent and
        // their replies are already replaced when Param(0) is read. It also selects the command:
        // 0E03 in a non-fiscal document, 0A03 otherwise.
        EnviaComandoEpson("GetSubtotal", GetEstado() == estNaoFiscal ? "0E03" : "0A03");
        RespostasComando()->AddField(QStringLiteral("SubTotal"), QString::fromLatin1(Param(0)));
        return dinheiro(Param(0));
    } catch (const std::exception&) {
        // Nothing to total: no document, or none with items.
        const QString r = fsEpsonResposta->Retorno();
        if (r == QLatin1String("0102") || r == QLatin1String("0A13"))
            return plat::Decimal();
        throw;
    }
}

plat::Decimal TVOZaECFEpson::GetTotalPago()
{
    try {
        EnviaComandoEpson("GetTotalPago", GetEstado() == estNaoFiscal ? "0E0B" : "0A0A");
        return dinheiro(Param(2));
    } catch (const std::exception&) {
        // The printer tells nothing outside the payments: the sum of the payments made.
        const QString r = fsEpsonResposta->Retorno();
        if (r == QLatin1String("0102") || r == QLatin1String("0202"))
            return fsTotalPago;
        throw;
    }
}

int TVOZaECFEpson::GetNumUltItem()
{
    try {
        EnviaComandoEpson("GetNumUltItem", "0903");
        RespostasComando()->AddField(QStringLiteral("NumUltItem"), QString::fromLatin1(Param(0)));
        return int(numero(Param(0)));
    } catch (const std::exception& e) {
        // Code 0102 says that the command does not suit the current document, which is taken as no
        // items; any other error goes on to the caller.
        if (mensagemDe(e).contains(QLatin1String("0102")))
            return 0;
        throw;
    }
}

// The state comes first from the fiscal status word of the 0810 reply and then from its data.
// 0xC001 is a sale or a payment, 0xC002 to 0xC004 a report, 0xC008 a non-fiscal document; with
// 0xC000 the first data field decides between blocked, Z due, X due and free. fpEstado is set to
// unknown before the command, so an exception does not leave an old state behind.
TVOZaECFEstado TVOZaECFEpson::GetEstado()
{
    if (!fpAtivo)
        return fpEstado = estNaoInicializada;
    fpEstado = estDesconhecido;
    try {
        EnviaComandoEpson("GetEstado", "0810");
    } catch (const std::exception& e) {
        // In technical intervention the printer answers nothing else.
        if (mensagemDe(e).contains(QLatin1String("0106")))
            return fpEstado;
        throw;
    }
    const int fiscal = fsEpsonResposta->StatusFiscal();
    // Both top bits have to be set: 0xC001 goes on, while 0x8001 and 0x4001 stay unknown.
    if ((fiscal & 0xC000) != 0xC000)
        return fpEstado;
    const int documento = fiscal & 0x000F;
    if (documento == 0x1) {
        // The driver's own flag settles the question and saves the second command.
        if (fsEmPagamento)
            return fpEstado = estPagamento;
        // Field 10 of this reply is compared as text: "0", "1" and an empty field mean selling,
        // "2" and above mean paying. The command replaces the 0810 reply, which does no harm only
        // because this branch returns and does not reach the read of Param(0) further down.
        EnviaComandoEpson("GetEstado", "0A0A");
        return fpEstado = QString::fromLatin1(Param(10)) < QLatin1String("2") ? estVenda : estPagamento;
    }
    if (documento == 0x8)
        return fpEstado = estNaoFiscal;
    if (documento >= 0x2 && documento <= 0x4)
        return fpEstado = estRelatorio;
    // No branch that sends another command leads here, so field 0 still belongs to the 0810 reply.
    // When it holds none of the three values, the printer is free only if the document digit is 0:
    // 0xC005 gives unknown.
    const QByteArray bloqueio = Param(0);
    if (bloqueio == "2")
        fpEstado = estBloqueada;
    else if (bloqueio == "4")
        fpEstado = estRequerZ;
    else if (bloqueio == "3")
        fpEstado = estRequerX;
    else
        fpEstado = documento == 0 ? estLivre : estDesconhecido;
    return fpEstado;
}

bool TVOZaECFEpson::GetGavetaAberta()
{
    EnviaComandoEpson("GetGavetaAberta", "0708");
    return Param(0) == "S";
}

bool TVOZaECFEpson::GetPoucoPapel()
{
    EnviaComandoEpson("GetPoucoPapel", "0001");
    // The answer is in the status word and not in the data. Bit 0 or bit 2 is enough, so 0x0001
    // and 0x0004 give true and 0x0002 gives false.
    return (fsEpsonResposta->StatusPrinter() & 0x0005) != 0;
}

bool TVOZaECFEpson::GetHorarioVerao()
{
    EnviaComandoEpson("GetHorarioVerao", "0511");
    return Param(0) == "S";
}

bool TVOZaECFEpson::GetParamDescontoISSQN()
{
    EnviaComandoEpson("GetParamDescontoISSQN", "0513");
    return Param(0) == "S";
}

TVOZaECFTipoDocumento TVOZaECFEpson::GetTipoUltimoDocumento()
{
    EnviaComandoEpson("GetTipoUltimoDocumento", "0908");
    // value(0) returns an empty field when the reply carries none. numero turns that into 0, and
    // the result is docNenhum where Param would have thrown.
    switch (numero(fsEpsonResposta->Params().value(0))) {
    case 1: return docCF;
    case 2: return docRZ;
    case 3: return docLX;
    case 5: return docLMF;
    case 14:
    case 29: return docRG;
    case 22: return docCupomAdicional;
    case 23: return docCFCancelamento;
    case 24: return docCNF;
    case 25: return docCNFCancelamento;
    case 26: return docEstornoPagto;
    case 27: return docCCD;
    case 28: return docEstornoCCD;
    default: return docNenhum;
    }
}

// --- the tables ------------------------------------------------------------------------------------------

void TVOZaECFEpson::CarregaAliquotas()
{
    TVOZaECFClass::CarregaAliquotas();
    try {
        EnviaComandoEpson("CarregaAliquotas", "0542");
        const QList<QByteArray>& p = fsEpsonResposta->Params();
        // The fields come in threes: index, rate and total. "TT18", "1800" and "250000" give a
        // rate of 18.00 with a total of 2500.00. The test on i + 2 leaves out an incomplete last
        // group.
        for (qsizetype i = 0; i + 2 < p.size(); i += 3) {
            auto a = std::make_unique<TVOZaECFAliquota>();
            a->Indice = QString::fromLatin1(p.at(i));
            a->SetTipo(a->Indice.isEmpty() ? QLatin1Char(' ') : a->Indice.at(0));
            a->Aliquota = dinheiro(p.at(i + 1));
            a->Total = dinheiro(p.at(i + 2));
            fpAliquotas->Add(std::move(a));
        }
    } catch (...) {
        // A half-read list is discarded, so that later use does not take it for the full table.
        // The loaders of payments, receipts and reports below do the same.
        fpAliquotas.reset();
        throw;
    }
}

void TVOZaECFEpson::LerTotaisAliquota()
{
    // The 0542 reply brings the totals together with the rates, so bringing them up to date is a
    // full reload.
    CarregaAliquotas();
}

TVOZaECFAliquota* TVOZaECFEpson::AchaICMSAliquota(QString& AliquotaICMS)
{
    // The caller's string is changed twice: first into the printer's index for the search, then
    // into what the sale command takes. SF1 is searched as FS1 and returned as FS. The two-letter
    // prefixes are tested before the single letters because they also begin with S, and SF1 would
    // otherwise become TSF1.
    const QString prefixo = AliquotaICMS.left(2);
    if (prefixo == QLatin1String("SF"))
        AliquotaICMS = QStringLiteral("FS") + AliquotaICMS.mid(2);
    else if (prefixo == QLatin1String("SN"))
        AliquotaICMS = QStringLiteral("NS") + AliquotaICMS.mid(2);
    else if (prefixo == QLatin1String("SI"))
        AliquotaICMS = QStringLiteral("IS") + AliquotaICMS.mid(2);
    else if (!AliquotaICMS.isEmpty() && QStringLiteral("TtSs").contains(AliquotaICMS.at(0)))
        // The printer's indices carry their type: T18 is its TT18, S05 its TS05.
        AliquotaICMS = QLatin1Char('T') + AliquotaICMS.left(3);

    // The search needs the full index with its number, so it has to come before the string is
    // shortened below.
    TVOZaECFAliquota* achada = TVOZaECFClass::AchaICMSAliquota(AliquotaICMS);

    // The printer takes a non-taxed totalizer by its letter, or its two letters for the service ones.
    if (!AliquotaICMS.isEmpty() && QStringLiteral("FIN").contains(AliquotaICMS.at(0)))
        AliquotaICMS = AliquotaICMS.size() > 1 && AliquotaICMS.at(1) == QLatin1Char('S') ? AliquotaICMS.left(2)
                                                                                          : AliquotaICMS.left(1);
    return achada;
}

void TVOZaECFEpson::ProgramaAliquota(const plat::Decimal& Aliquota, QChar Tipo, const QString& Posicao)
{
    Q_UNUSED(Posicao);
    // SetComando goes first because it clears the extension and the parameters; the extension is
    // then already zero, and only type S has to set 0001. A rate of 18.00 is sent as 1800.
    fsEpsonComando->SetComando("0540");
    if (Tipo.toUpper() == QLatin1Char('S'))
        fsEpsonComando->SetExtensao("0001");
    fsEpsonComando->AddParamDouble(Aliquota, 2);
    fpComandoLOG = "ProgramaAliquota";
    EnviaComando(QByteArray());
    // Posicao is not used, so the table is read back to learn the index under which the printer
    // stored the rate.
    CarregaAliquotas();
    LimpaCache(true);
}

void TVOZaECFEpson::CarregaFormasPagamento()
{
    TVOZaECFClass::CarregaFormasPagamento();
    // The count only shortens the search. If the printer does not give a readable one, 20 makes
    // the loop try every position.
    int quantas = 20;
    try {
        EnviaComandoEpson("CarregaFormasPagamento", "0901");
        bool ok = false;
        const qint64 n = numero(Param(0), &ok);
        if (ok)
            quantas = int(n);
    } catch (const std::exception&) {
        quantas = 20;
    }
    try {
        // The printer has 20 positions: a count larger than the methods it returns ends there.
        int lidas = 0;
        // The count is of defined methods, not of positions. With three methods at positions 1, 2
        // and 5 the loop asks five times, skips 3 and 4, and stops after the third one found.
        for (int k = 1; k <= 20 && lidas < quantas; ++k) {
            try {
                EnviaComandoEpson("CarregaFormasPagamento", "050D", "0000", {QByteArray::number(k)});
            } catch (const std::exception& e) {
                // An undefined position.
                if (mensagemDe(e).contains(QLatin1String("090C")))
                    continue;
                throw;
            }
            TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
            // The position is kept as the index, so gaps between methods are preserved and
            // LerTotaisFormaPagamento can ask for each total by it.
            f->Indice = QString::number(k);
            f->Descricao = DecodificarPaginaDeCodigoECF(Param(0));
            f->PermiteVinculado = Param(1) == "S";
            ++lidas;
        }
    } catch (...) {
        fpFormasPagamentos.reset();
        throw;
    }
}

void TVOZaECFEpson::LerTotaisFormaPagamento()
{
    // Unlike the rates, each payment method needs a command of its own for its total. Only the
    // totals are written; the entries of the list stay as they are.
    TVOZaECFFormasPagamento* lista = FormasPagamento();
    for (const auto& f : *lista) {
        EnviaComandoEpson("LerTotaisFormaPagamento", "0902", "0000", {f->Indice.toLatin1()});
        f->Total = dinheiro(Param(0));
    }
}

void TVOZaECFEpson::ProgramaFormaPagamento(QString& Descricao, bool PermiteVinculado, const QString& Posicao)
{
    bool ok = false;
    int posicao = Posicao.trimmed().toInt(&ok);
    if (!ok)
        posicao = 0;
    // A position that is missing, unreadable or outside 1 to 20 asks for a free one: the first
    // index from 2 on that the list does not have. With 2 and 3 in use that is 4. Position 1 is
    // taken only when the caller names it.
    if (posicao < 1 || posicao > 20) {
        posicao = 0;
        for (int i = 2; i <= 20 && posicao == 0; ++i)
            if (!AchaFPGIndice(QString::number(i)))
                posicao = i;
        if (posicao == 0)
            throw EVOZaECFErro(QStringLiteral("Não há espaço para programar novas Formas de Pagamento"));
    }
    // The cut to 15 characters is made on a copy, so the caller's Descricao does not change.
    const QString descricao = Descricao.left(15);
    EnviaComandoEpson("ProgramaFormaPagamento", "050C", PermiteVinculado ? "0001" : "0000",
               {QByteArray::number(posicao), CodificarPaginaDeCodigoECF(descricao)});
    // The new entry is added by hand only to a list already in memory. Without one, the next load
    // brings it from the printer.
    if (fpFormasPagamentos) {
        TVOZaECFFormaPagamento* f = fpFormasPagamentos->New();
        f->Indice = QString::number(posicao);
        f->Descricao = descricao;
        f->PermiteVinculado = PermiteVinculado;
    }
    LimpaCache(true);
}

void TVOZaECFEpson::CarregaComprovantesNaoFiscais()
{
    TVOZaECFClass::CarregaComprovantesNaoFiscais();
    try {
        // No count is requested here: all 20 positions are tried and the empty ones skipped, so
        // the index is again the printer's position and may have gaps.
        for (int i = 1; i <= 20; ++i) {
            try {
                EnviaComandoEpson("CarregaComprovantesNaoFiscais", "0902", "0001", {QByteArray::number(i)});
            } catch (const std::exception& e) {
                // An empty position.
                if (mensagemDe(e).contains(QLatin1String("0701")))
                    continue;
                throw;
            }
            // A reply with fewer than three fields is passed over, since reading the missing one
            // with Param would throw and discard the whole list.
            if (fsEpsonResposta->Params().size() < 3)
                continue;
            TVOZaECFComprovanteNaoFiscal* c = fpComprovantesNaoFiscais->New();
            c->Indice = QString::number(i);
            c->Descricao = DecodificarPaginaDeCodigoECF(Param(0));
            c->Total = dinheiro(Param(1));
            c->Contador = int(numero(Param(2)));
        }
    } catch (...) {
        fpComprovantesNaoFiscais.reset();
        throw;
    }
}

void TVOZaECFEpson::LerTotaisComprovanteNaoFiscal()
{
    CarregaComprovantesNaoFiscais();
}

void TVOZaECFEpson::ProgramaComprovanteNaoFiscal(QString& Descricao, const QString& Tipo, const QString& Posicao)
{
    Q_UNUSED(Tipo);
    Q_UNUSED(Posicao);
    EnviaComandoEpson("ProgramaComprovanteNaoFiscal", "0572", "0000", {CodificarPaginaDeCodigoECF(Descricao)});
    // Neither type nor position is sent, so the list is read back to learn where the printer
    // placed the receipt.
    CarregaComprovantesNaoFiscais();
    LimpaCache(true);
}

TVOZaECFComprovanteNaoFiscal* TVOZaECFEpson::AchaCNFDescricao(const QString& Descricao, bool BuscaExata,
                                                              bool IgnorarCase)
{
    // SUPRIMENTO, in any letter case and with spaces around it, is searched as FUNDO DE TROCO;
    // other names go to the base class unchanged.
    if (Descricao.trimmed().toUpper() == QLatin1String("SUPRIMENTO"))
        return TVOZaECFClass::AchaCNFDescricao(QStringLiteral("FUNDO DE TROCO"), BuscaExata, IgnorarCase);
    return TVOZaECFClass::AchaCNFDescricao(Descricao, BuscaExata, IgnorarCase);
}

void TVOZaECFEpson::CarregaRelatoriosGerenciais()
{
    TVOZaECFClass::CarregaRelatoriosGerenciais();
    try {
        EnviaComandoEpson("CarregaRelatoriosGerenciais", "0901", "0002");
        const int quantos = int(numero(Param(0)));
        // The reports are expected at 1 to the count without gaps. An error at any position, an
        // undefined one included, discards the list and reaches the caller.
        for (int i = 1; i <= quantos; ++i) {
            EnviaComandoEpson("CarregaRelatoriosGerenciais", "0902", "0002", {QByteArray::number(i)});
            TVOZaECFRelatorioGerencial* r = fpRelatoriosGerenciais->New();
            r->Indice = QString::number(i);
            r->Descricao = DecodificarPaginaDeCodigoECF(Param(0));
            r->Contador = int(numero(Param(1)));
        }
    } catch (...) {
        fpRelatoriosGerenciais.reset();
        throw;
    }
}

void TVOZaECFEpson::LerTotaisRelatoriosGerenciais()
{
    CarregaRelatoriosGerenciais();
}

void TVOZaECFEpson::ProgramaRelatorioGerencial(QString& Descricao, const QString& Posicao)
{
    Q_UNUSED(Posicao);
    // Reloaded first so that the search for a duplicate sees the reports the printer holds now,
    // and not an older list.
    CarregaRelatoriosGerenciais();
    // The name is trimmed and cut before the search, so two names with the same first 15
    // characters count as one report. The caller gets the shortened name back through the
    // reference.
    Descricao = Descricao.trimmed().left(15);
    if (AchaRGDescricao(Descricao, true, true))
        throw EVOZaECFErro(QStringLiteral("Relatório Gerencial (%1) já existe.").arg(Descricao));
    // The printer receives the name padded to 15 characters, while the caller's string stays
    // without the padding.
    EnviaComandoEpson("ProgramaRelatorioGerencial", "0570", "0000",
               {CodificarPaginaDeCodigoECF(Descricao.leftJustified(15, QLatin1Char(' ')))});
    CarregaRelatoriosGerenciais();
}

void TVOZaECFEpson::IdentificaPAF(const QString& NomeVersao, const QString& MD5)
{
    fsPAF1 = MD5.left(42);
    fsPAF2 = NomeVersao.left(42);
}

// --- the last Z ------------------------------------------------------------------------------------------

QString TVOZaECFEpson::GetDadosUltimaReducaoZ()
{
    // Has to come first: the object behind fpDadosReducaoZClass is dereferenced on the next line.
    PreencheCabecalhoDadosRZ();
    TVOZaECFDadosRZ& z = *fpDadosReducaoZClass;
    // The rates, the movement date, the state and the CRZ are all obtained before 090D is sent.
    // Any of them may send commands of its own, and there is only one reply object, so a later
    // call would replace the fields that Param reads below.
    Aliquotas();

    QDateTime movimento = fpDono->DataMovimento();
    const TVOZaECFEstado estado = GetEstado();
    const QByteArray crz = fpDono->GetNumCRZ().trimmed().toLatin1();

    EnviaComandoEpson("GetDadosUltimaReducaoZ", "090D", "0000", {crz});
    const QDateTime emissao = dataHora(Param(22), Param(23));
    // A Z made after midnight closes the day before; a printer blocked or waiting for its X keeps
    // the day the component reads.
    if (estado != estBloqueada && estado != estRequerX && emissao.isValid() && emissao < movimento) {
        // A Z issued on the 4th at 23:00, with the movement read as the 5th, moves the movement to
        // the time of issue. One issued on the 5th at 00:30, with the movement read as the 5th at
        // 08:00, gives the last millisecond of the 4th.
        if (emissao.date() != movimento.date())
            movimento = emissao;
        else
            movimento = emissao.date().startOfDay().addMSecs(-1);
    }
    z.SetDataDoMovimento(movimento);
    z.DataHoraEmissao = emissao;
    z.CRZ = int(numero(Param(0)));
    z.COO = int(numero(Param(1)));
    z.CRO = int(numero(Param(2)));
    const auto v = [this](int i) { return dinheiro(Param(i)); };
    z.ValorVendaBruta = v(3);
    z.SubstituicaoTributariaICMS = v(4);
    z.IsentoICMS = v(5);
    z.NaoTributadoICMS = v(6);
    z.SubstituicaoTributariaISSQN = v(7);
    z.IsentoISSQN = v(8);
    z.NaoTributadoISSQN = v(9);
    z.CancelamentoICMS = v(10);
    z.CancelamentoISSQN = v(11);
    z.CancelamentoOPNF = v(12);
    z.DescontoICMS = v(13);
    z.DescontoISSQN = v(14);
    z.DescontoOPNF = v(15);
    z.AcrescimoICMS = v(16);
    z.AcrescimoISSQN = v(17);
    z.AcrescimoOPNF = v(18);
    // The positions are those of the 090D reply: 19 and 20 are passed over, and 22 and 23 were
    // read above as the date and time of issue.
    z.TotalOperacaoNaoFiscal = v(21);
    z.ValorGrandeTotal = v(24);

    // The day's rates: pairs of rate and total from P25 on, the ICMS ones and then the ISSQN ones.
    const auto aliquotasDoDia = [&](QChar tipo) {
        const QList<QByteArray>& p = fsEpsonResposta->Params();
        // Works on whichever reply is current, so it runs once after each of the two 090D
        // commands. A pair "1800", "5000" means 18.00 with a total of 50.00; a last rate without
        // its total is ignored.
        for (qsizetype i = 25; i + 1 < p.size(); i += 2) {
            // The call names the base class to reach the search by value and type, not this
            // driver's search by index. A rate that the table does not know is left out of the
            // result.
            TVOZaECFAliquota* a = TVOZaECFClass::AchaICMSAliquota(dinheiro(p.at(i)), tipo);
            if (!a)
                continue;
            // The record gets its own copy, so the day's total does not overwrite the total in the
            // driver's table and the record owns what it holds.
            auto copia = std::make_unique<TVOZaECFAliquota>();
            copia->Assign(*a);
            copia->Total = dinheiro(p.at(i + 1));
            z.AdicionaAliquota(std::move(copia));
        }
    };
    aliquotasDoDia(QLatin1Char('T'));
    // This replaces the first reply, so it must come after the last field and the ICMS rates have
    // been taken from it. The ISSQN rates are read from the same positions.
    EnviaComandoEpson("GetDadosUltimaReducaoZ", "090D", "0001", {crz});
    aliquotasDoDia(QLatin1Char('S'));

    // Runs once both groups of rates are in the record, so that it works on the complete data.
    z.CalculaValoresVirtuais();
    return z.MontaDadosReducaoZ();
}

// --- unit routines ---------------------------------------------------------------------------------------

QString DescricaoErroEpson(quint8 Grupo, quint8 Codigo)
{
    const auto& mapa = mapaRetorno();
    // Group 0x03 and code 0x04 form the key 0x0304. An unknown pair returns an empty text, which
    // AvaliaRetorno takes as no error, so a code must be in the table to be reported.
    const auto it = mapa.find(quint16((Grupo << 8) | Codigo));
    return it == mapa.end() ? QString() : QString::fromUtf8(it->second);
}

// Each tag changes one shared flag, and the reply is the full set of attributes after the change,
// so tags can be nested and closed in any order. An unknown tag changes nothing and returns an
// empty text.
QByteArray TraduzirTagEpson(const QByteArray& ATag, TVOZaECFClass* ECF)
{
    if (ATag == "<e>")
        expandido = true;
    else if (ATag == "</e>")
        expandido = false;
    else if (ATag == "<n>")
        negrito = true;
    else if (ATag == "</n>")
        negrito = false;
    else if (ATag == "<s>")
        sublinhado = true;
    else if (ATag == "</s>")
        sublinhado = false;
    else
        return {};
    // The attributes are bits: bold 1, underline 2, expanded 4. Bold inside expanded text gives 5,
    // and closing the bold sends 4, which keeps the text expanded.
    int atributo = (negrito ? 1 : 0) + (sublinhado ? 2 : 0) + (expandido ? 4 : 0);
    // The library does not take a zero byte inside a text.
    if (atributo == 0 && ECF && ECF->Device() && ECF->Device()->IsDLLPort())
        atributo = 0x20;
    return QByteArray(1, ESC) + char(atributo);
}

QByteArray TraduzirTagBlocoEpson(const QByteArray& ATag, const QByteArray& Conteudo, TVOZaECFClass* ECF)
{
    // The same commands serve both drivers; only the bar code content differs for the ESC/ECF one,
    // by a prefix and a final zero byte.
    const bool escECF = dynamic_cast<TVOZaECFEscECF*>(ECF) != nullptr;
    if (ATag == "<qrcode>") {
        const qsizetype n = Conteudo.size();
        // The length goes in two bytes with the low one first: 300 bytes, 0x012C, are sent as 2C
        // 01. The content must therefore stay below 65536 bytes.
        return QByteArray(1, ESC) + '@' + char(0xB1) + char(n & 0xFF) + char((n >> 8) & 0xFF) + '2' + char(0x03) +
               '0' + Conteudo;
    }
    static const struct {
        const char* tag;
        char tipo;
    } tipos[] = {{"<ean8>", 'D'},   {"<ean13>", 'C'},   {"<inter>", 'F'}, {"<code39>", 'E'},
                 {"<code93>", 'H'}, {"<code128>", 'I'}, {"<upca>", 'A'},  {"<codabar>", 'G'}};
    // Tags are compared exactly, letter case included. A block that is no known bar code returns
    // its content unchanged, so the text is not lost.
    const auto t = std::find_if(std::begin(tipos), std::end(tipos), [&](const auto& x) { return ATag == x.tag; });
    if (t == std::end(tipos))
        return Conteudo;
    const TVOZaECFConfigBarras* barras = ECF ? ECF->ConfigBarras() : nullptr;
    const int alturaDada = barras ? barras->Altura : 0;
    // A height of 0, or no settings at all, means 32. Other values are held between 1 and 255
    // because the height travels in one byte: 300 becomes 255.
    const int altura = alturaDada == 0 ? 32 : qBound(1, alturaDada, 255);
    // The width is held between 2 and 6, so a missing or zero setting gives 2 and a setting of 9
    // gives 6.
    const int largura = qBound(2, barras ? barras->LarguraLinha : 0, 6);
    const char legivel = barras && barras->MostrarCodigo ? '2' : '0';
    QByteArray conteudo = Conteudo;
    // On ESC/ECF a Code 128 text has to name its code set first, and {B selects set B.
    if (escECF && ATag == "<code128>")
        conteudo.prepend("{B");
    QByteArray r = QByteArray(1, ESC) + char(0x80) + t->tipo + char(altura) + char(largura) + legivel + '0' + conteudo;
    if (escECF)
        r += '\0';
    return r;
}
