// The Daruma driver's protocol: identification, frames and replies, the error fields and their
// texts, the busy retries, the end of a reply and of printing, the information registers, the
// serial readings' clean-up, the formatting tags and bar codes, and the activation.
#include "VOZaECFDaruma.h"

#include <VOZaDevice.h>
#include <VOZaECFEscECF.h>
#include <VOZaECFTabelas.h>
#include <VOZaPosPrinterTipos.h>

#include <Relogio.h>

#include <QScopeGuard>

#include <algorithm>
#include <iterator>
#include <utility>

namespace daruma {
namespace {

// The first byte of a command decides its frame in MontaFrame: FS commands end in a checksum, and
// most others end in CR.
constexpr char ESC = '\x1B';
constexpr char FS = '\x1C';
constexpr char GS = '\x1D';
constexpr char CR = '\x0D';

// The driver's own error texts by code.
const std::pair<int, const char16_t*> textosErro[] = {
    {1, u"Comando disponível somente em modo de Intervenção Técnica"},
    {2, u"Erro gravando memória fiscal"},
    {3, u"Memória fiscal esgotada"},
    {4, u"Erro no relógio interno"},
    {5, u"Falha mecânica"},
    {6, u"Erro lendo memória fiscal"},
    {10, u"Documento sendo emitido"},
    {11, u"Documento não foi aberto"},
    {12, u"Não existe documento a cancelar"},
    {13, u"Erro nos parâmetros: Não numérico"},
    {14, u"Não há memória disponível para esta operação"},
    {15, u"Item a cancelar não encontrado"},
    {16, u"Erro de sintaxe no comando"},
    {17, u"Numeric overflow"},
    {18, u"Totalizador Tributário selecionado não possui aliquota definida"},
    {19, u"Memória fiscal vazia"},
    {21, u"Detectado proximidade do final da bobina de papel"},
    {22, u"Redução Z já foi emitida. ECF Bloqueado ate 00:00"},
    {23, u"Redução Z do dia anterior ainda pendente Efetue uma Redução Z."},
    {24, u"Valor de desconto ou acrescimo inválido"},
    {25, u"Caracter inválido nos Parâmetros"},
    {30, u"Comprovante NÃO Fiscal inválido ou não programado"},
    {38, u"Forma de pagamento selecionada não é‚ válida"},
    {39, u"Erro na sequência de fechamento do cupom fiscal"},
    {41, u"Data inválida. Data fornecida é inferior à última gravada na Memória Fiscal"},
    {42, u"Leitura X inicial ainda não foi emitida"},
    {43, u"Não pode mais emitir CNF Vinculado solicitado"},
    {50, u"Sem Papel"},
    {61, u"Queda de energia durante a emissão do Cupom Fiscal"},
    {84, u"Impressora não está respondendo"},
};
// The extended error texts by code (1..301); the codes missing here are not documented.
const std::pair<int, const char16_t*> textosErroEstendido[] = {
    {1, u"ECF com falha mecânica"},
    {2, u"MF não conectada"},
    {3, u"MFD não conectada"},
    {4, u"MFD esgotada"},
    {5, u"Erro na comunicação com a MF"},
    {6, u"Erro na comunicação com a MFD"},
    {7, u"MF não inicializada"},
    {8, u"MFD não inicializada"},
    {9, u"MFD já inicializada"},
    {10, u"MFD foi substituída"},
    {11, u"MFD já cadastrada"},
    {12, u"Erro na inicialização da MFD"},
    {13, u"Faltam parâmetros de inicialização na MF"},
    {14, u"Comando não suportado"},
    {15, u"Superaquecimento da cabeça de impressão"},
    {16, u"Perda de dados da MT"},
    {17, u"Operação habilitada apenas em MIT"},
    {18, u"Operação habilitada apenas em modo fiscal"},
    {19, u"Data inexistente"},
    {20, u"Data inferior ao do último documento"},
    {21, u"Intervalo inconsistente"},
    {22, u"Não existem dados"},
    {23, u"Clichê de formato inválido"},
    {24, u"Erro no verificador da comunicação"},
    {25, u"Senha incorreta"},
    {26, u"Número de decimais para quantidade inválido"},
    {27, u"Número de decimais para valor unitário inválido"},
    {28, u"Tipo de impressão de FD inválido"},
    {29, u"Caracter não estampável"},
    {30, u"Caracter não estampável ou em branco"},
    {31, u"Caracteres não podem ser repetidos"},
    {32, u"Limite de itens atingido"},
    {33, u"Todos os totalizadores fiscais já estão programados"},
    {34, u"Totalizador fiscal já programado"},
    {35, u"Todos os totalizadores não fiscais já estão programados"},
    {36, u"Totalizador não fiscal já programado"},
    {37, u"Todos os relatórios gerenciais já estão programados"},
    {38, u"Relatório gerencial já programado"},
    {39, u"Meio de pagamento já programado"},
    {40, u"Índice inválido"},
    {41, u"Índice do meio de pagamento inválido"},
    {42, u"Erro gravando número de decimais na MF"},
    {43, u"Erro gravando moeda na MF"},
    {44, u"Erro gravando símbolos de decodificação do GT na MF"},
    {45, u"Erro gravando número de fabricação da MFD na MF"},
    {46, u"Erro gravando usuário na MF"},
    {47, u"Erro gravando GT do usuário anterior na MF"},
    {48, u"Erro gravando registro de marcação na MF"},
    {49, u"Erro gravando CRO na MF"},
    {50, u"Erro gravando impressão de FD na MF"},
    {51, u"Campo em branco ou zero não permitido"},
    {52, u"Campo reservado a gravação da moeda na MF esgotado"},
    {53, u"Campo reservado a gravação da tabela de GT na MF esgo"},
    {54, u"Campo reservado a gravação do NS da MFD na MF esgo"},
    {55, u"Campo reservado a gravação de usuário na MF esgotado"},
    {56, u"CNPJ inválido"},
    {57, u"CRZ e CRO em zero"},
    {58, u"Intervalo invertido"},
    {59, u"Utilize apenas 0 ou 1"},
    {60, u"Configuração permitida apenas imediatamente a RZ"},
    {61, u"Símbolo gráfico inválido"},
    {62, u"Falta pelo menos 1 campo no nome da moeda para chequ"},
    {63, u"Código supera o valor 255"},
    {64, u"Utilize valores entre 25 e 80"},
    {65, u"Utilize valores entre 1 e 15"},
    {66, u"Utilize valores entre 0 e 7250"},
    {67, u"Data informada não coincide com a data do ECF"},
    {68, u"Deve ajustar o relógio ( utilize o comando [FS] M <200> )"},
    {69, u"Erro ao ajustar o relógio"},
    {70, u"Capacidade da MF esgotada"},
    {71, u"Versão do SB gravado na MF incorreta"},
    {72, u"Fim do papel"},
    {73, u"Nenhum usuário programado"},
    {74, u"Utilize apenas dígitos numéricos"},
    {75, u"Campo não pode estar em zero"},
    {76, u"Campo não pode estar em branco"},
    {77, u"Valor da operação não pode ser zero"},
    {78, u"CF aberto"},
    {79, u"CNF aberto"},
    {80, u"CCD aberto"},
    {81, u"RG aberto"},
    {82, u"CF não aberto"},
    {83, u"CNF não aberto"},
    {84, u"CCD não aberto"},
    {85, u"RG não aberto"},
    {86, u"CCD ou RG não aberto"},
    {87, u"Documento já totalizado"},
    {88, u"RZ do movimento anterior pendente"},
    {89, u"Já emitiu RZ de hoje"},
    {90, u"Totalizador sem alíquota programada"},
    {91, u"Campo de código ausente"},
    {92, u"Campo de descrição ausente"},
    {93, u"VU ou quantidade em zero"},
    {94, u"Item ainda não vendido"},
    {95, u"Desconto ou acréscimo não pode ser zero"},
    {96, u"Item já possui desconto ou acréscimo"},
    {97, u"Ítem cancelado"},
    {98, u"Operação inibida por configuração"},
    {99, u"Opção não suportada"},
    {100, u"Desconto ou acréscimo supera valor bruto"},
    {101, u"Desconto ou acréscimo final de valor zero"},
    {102, u"Valor bruto zero"},
    {103, u"Overflow no valor do item"},
    {104, u"Overflou no valor do desconto ou acréscimo"},
    {105, u"Overflow na capacidade do documento"},
    {106, u"Overflow na capacidade do totalizador"},
    {107, u"Item não possui desconto"},
    {108, u"Item já possui desconto"},
    {109, u"Quantidade possui mais de 2 decimais"},
    {110, u"Valor unitário possui mais de 2 decimais"},
    {111, u"Quantidade a cancelar deve ser inferior a total"},
    {112, u"Campo de descrição deste item não mais presente na MT"},
    {113, u"Subtotal não possui desconto ou acréscimo"},
    {114, u"Não em fase de totalização"},
    {115, u"Não em fase de venda ou totalização"},
    {116, u"Mais de 1 desconto ou acréscimo não permitido"},
    {117, u"Valor do desconto ou acréscimo supera subtotal"},
    {118, u"Meio de pagamento não programado"},
    {119, u"Não em fase de pagamento ou totalização"},
    {120, u"Não em fase de finalização de documento"},
    {121, u"Já emitiu mais CCDs que poderia estornar"},
    {122, u"Último documento não é cancelável"},
    {123, u"Estorne CCDs"},
    {124, u"Último documento não foi CF"},
    {125, u"Último documento não foi CNF"},
    {126, u"Não pode cancelar"},
    {127, u"Pagamento não mais na MT"},
    {128, u"Já emitiu CCD deste pagamento"},
    {129, u"RG não programado"},
    {130, u"CNF não programado"},
    {131, u"Cópia não disponível"},
    {132, u"Já emitiu segunda via"},
    {133, u"Já emitiu reimpressão"},
    {134, u"Informações sobre o pagamento não disponíveis"},
    {135, u"Já emitiu todas as parcelas"},
    {136, u"Parcelamento somente na sequência"},
    {137, u"CCD não encontrado"},
    {138, u"Não pode utilizar SANGRIA ou SUPRIMENTO"},
    {139, u"Pagamento não admite CCD"},
    {140, u"Relógio inoperante"},
    {141, u"Usuário sem CNPJ"},
    {142, u"Usuário sem IM"},
    {143, u"Não se passou 1 hora após o fechamento do último documen"},
    {144, u"ECF OFF LINE"},
    {145, u"Documento em emissão"},
    {146, u"COO não coincide"},
    {147, u"Erro na autenticação"},
    {148, u"Erro na impressão de cheque"},
    {149, u"Data não pertence ao século XXI"},
    {150, u"Usuário já programado"},
    {151, u"Descrição do pagamento já utilizada"},
    {152, u"Descrição do totalizador já utilizada"},
    {153, u"Descrição do RG já utilizada"},
    {154, u"Já tem desconto após acréscimo ( ou vice versa )"},
    {155, u"Já programou 15 totalizadores para ICMS"},
    {156, u"Já programou 15 totalizadores para ISS"},
    {157, u"MFD com problemas"},
    {158, u"Razão social excede 48 caracteres"},
    {159, u"Nome fantasia excede 48 caracteres"},
    {160, u"Endereço excede 120 caracteres"},
    {161, u"Identificação do programa aplicativo ausente"},
    {162, u"Valor de desconto supera valor acumulado em totalizador"},
    {163, u"Número de parcelas no pagamento não pode exceder 24"},
    {164, u"MFD não cadastrada"},
    {165, u"Excedeu limite de impressão de FD ( capacidade na MF esgotada )"},
    {166, u"Efetivado é igual ao estornado"},
    {167, u"Símbolo da moeda já programado"},
    {168, u"UF inválida"},
    {169, u"UF já programada"},
    {170, u"Erro gravando UF"},
    {171, u"Leitor CMC-7 não instalado"},
    {172, u"Erro de leitura do código CMC-7"},
    {173, u"Autenticação não permitida"},
    {174, u"Operação somente com mecanismo matricial de impacto"},
    {175, u"Coordenadas de cheque inválidas"},
    {176, u"Impressão do verso do cheque somente após a impressão da frente"},
    {177, u"Indice do bitmap inválido"},
    {178, u"Bitmap de tamanho inválido"},
    {179, u"Última RZ a mais de 30 dias. Comando de RZ deve informar data correta"},
    {184, u"Parâmetro só pode ser \"A\" ou \"T\""},
    {185, u"Falta unidade do produto"},
    {186, u"Velocidade não permitida"},
    {187, u"Código repetido"},
    {188, u"Fora dos limites"},
    {189, u"Já identificou o consumidor"},
    {190, u"Número de Fabricação incorreto"},
    {191, u"Informação disponível não corresponde a MF informada"},
    {192, u"MF já em uso"},
    {193, u"Falha não recuperável durante a operação"},
    {194, u"Opção inválida"},
    {195, u"Parâmetros inválidos"},
    {196, u"Caracter HEXA inválido"},
    {197, u"Valor insuficiente de pagamento"},
    {198, u"IE inválido"},
    {199, u"IM inválido"},
    {301, u"CFBP Inibido"},
};
// The detail-memory and device error texts by code.
const std::pair<int, const char16_t*> textosErroMFD[] = {
    {1, u"Falha mecânica reportada pela bios"},
    {4, u"MFD esgotada"},
    {6, u"MFD em falha (não responde)"},
    {8, u"MFD não inicializada"},
    {9, u"MFD já inicializada"},
    {12, u"Erro inicializando MFD"},
    {13, u"Faltam parâmetros obrigató ios na MF"},
    {15, u"Superaquecimento da cabeça térmica 16.Dados da MT inconsistentes"},
    {16, u"Dados da MT inconsistentes"},
    {17, u"Operação permitida apenas em MIL"},
    {18, u"Operação permitida apenas em Modo Fiscal"},
    {19, u"Data inválida"},
    {22, u"Não existem dados no intervalo solicitado"},
    {25, u"Senha incorreta"},
    {26, u"Casas decimais para quantidade inválida"},
    {27, u"Casas decimais para valor unitário inválida"},
    {28, u"Tipo de reimpressão inválido (1=por Data  2=por COO)"},
    {29, u"Encontrado caracter não estampável"},
    {40, u"Índice inválido"},
    {41, u"Índice de pagamento inválido"},
    {47, u"Não pode utilizar totalizadores de entrada e saída em um mesmo CNF"},
    {51, u"Parâmetro não pode ser zero ou estar em branco"},
    {56, u"CNPJ inválido"},
    {57, u"MF vazia"},
    {58, u"Referência final inferior a referência inicial"},
    {59, u"Valores aceitos são 0 ou 1 apenas"},
    {60, u"Configuração permitida apenas imediatamente após a RZ"},
    {67, u"Data informada na RZ não pode ser aceita"},
    {69, u"Falha irrecuperável ao ajustar o relógio"},
    {70, u"MF esgotada"},
    {71, u"Versão do SB gravada na MF incorreta"},
    {73, u"Usuário não programado"},
    {74, u"Campo admite apenas valores numéricos"},
    {75, u"Encontrado campo em zero"},
    {76, u"Encontrado campo em branco"},
    {77, u"Valor da operação não pode ser zero"},
    {82, u"CF não está aberto"},
    {83, u"CNF não está aberto"},
    {84, u"CCD/ CCD Estorno não está aberto"},
    {85, u"RG não está aberto"},
    {86, u"Não existe CCD ou RG aberto"},
    {90, u"Carga tributária não programada"},
    {91, u"Campo do código vazio"},
    {92, u"Campo de descrição vazio"},
    {93, u"Valor unitário ou quantidade em zero"},
    {94, u"Ítem ainda nã   foi registrado"},
    {95, u"Desconto não pode   er zero"},
    {97, u"Item foi cancelado"},
    {98, u"Operação inibida por configuração"},
    {99, u"Opção inválida"},
    {100, u"Desconto supera valor bruto"},
    {101, u"Desconto final resulta em zero"},
    {102, u"Valor bruto resulta em zero"},
    {103, u"Overflow no valor do item"},
    {104, u"Overflow no valor do desconto"},
    {105, u"Overflow no valor do documento"},
    {107, u"Ítem não teve desconto"},
    {108, u"Ítem com desconto"},
    {109, u"Utilizado quantidade com mais de 2 decimais"},
    {110, u"Utilizado valor unitário com mais de 2 decimais"},
    {111, u"Quantidade a cancelar deve ser inferior à vendida"},
    {113, u"Subtotal não teve desconto"},
    {114, u"Não em estado de totalização"},
    {115, u"Não em estado de venda ou totalização"},
    {116, u"Permitido apenas 1 desconto e 1 acréscimo"},
    {117, u"Desconto supera subtotal"},
    {118, u"Pagamento não programado"},
    {119, u"Não em estado de pagamento ou totalização"},
    {126, u"Cancelamento não foi possível"},
    {127, u"Informação sobre o pagamento não mais disponível"},
    {128, u"Foram emididos CCDs relativos a este pagamento"},
    {129, u"RG não programado"},
    {130, u"Totalizador Não-Fiscal não programado"},
    {131, u"Segunda via não disponível"},
    {132, u"Já emitiu segunda via"},
    {138, u"Totalizador de Sangria e Suprimento inibidos neste CNF"},
    {140, u"Relógio está travado"},
    {141, u"Usuário sem CNPJ"},
    {142, u"Usuário sem IM"},
    {143, u"Nova configuração igual a atual"},
    {146, u"Documento especificado não foi encontrado"},
    {149, u"Século inválido"},
    {150, u"Usuário já programado"},
    {151, u"Pagamento já programado"},
    {152, u"Totalizador Não-Fiscal já programado"},
    {153, u"RG já programado"},
    {155, u"Atingiu limite de totalizadores de cada tipo"},
    {157, u"MFD em falha"},
    {158, u"Razão Social excede 40 caracteres"},
    {159, u"Nome Fantasia excede 40 caracteres"},
    {160, u"Endereço excede 120 caracteres"},
    {166, u"Efetivado igual ao estornado"},
    {167, u"Este símbolo da moeda já está programado"},
    {176, u"Informação programada é a mesma da atual"},
    {177, u"Utilize índice de 1 a 5"},
    {178, u"Tamanho da imagem inválido"},
    {179, u"Última data gravada a mais de 1 mês"},
    {180, u"Atingido o limite de documentos autorizados"},
    {184, u"Opção deve ser T ou A"},
    {185, u"Unidade de medida não encontrada"},
    {194, u"Seleção inválida"},
    {196, u"Chave não carregada"},
    {197, u"Chave inválida"},
    {198, u"IE inválida"},
    {199, u"IM inválida"},
    {200, u"Não é possível alterar dados"},
    {201, u"CPF ou CPNJ inválido"},
    {202, u"Capacidade de programação esgotada"},
    {203, u"Validade do comando expirada"},
    {204, u"Comando não pode ser executado"},
    {205, u"Comando não permitido"},
    {206, u"Inibido por comando"},
};

// A linear search that gives nullptr for a code the table lacks, so each caller picks its own
// fallback text. The array is taken by reference to keep its size N, which lets tables of
// different lengths share this one function.
template <std::size_t N>
const char16_t* textoDe(const std::pair<int, const char16_t*> (&tabela)[N], int codigo)
{
    const auto t =
        std::find_if(std::begin(tabela), std::end(tabela), [codigo](const auto& x) { return x.first == codigo; });
    return t == std::end(tabela) ? nullptr : t->second;
}

// Characters [posicao, posicao + n) of a reply, counted from 1 at its colon.
QByteArray em(const QByteArray& r, int posicao, int n)
{
    // A reply shorter than the field gives a shorter or empty array, not an error. For ":E50"
    // followed by CR, em(r, 3, 2) is "50".
    return r.mid(posicao - 1, n);
}

// A field of digits; 0 when it is not a number.
int numero(const QByteArray& campo)
{
    bool ok = false;
    const int n = campo.toInt(&ok);
    // An empty or damaged field becomes 0, which EnviaComandoDaruma reads as "no error"; a caller
    // that must tell the two apart has to look at the field itself.
    return ok ? n : 0;
}

QByteArray digitos(int n, int largura)
{
    // Pads but never cuts: 82 in width 3 gives "082", while a number wider than the field keeps
    // its digits and makes the command longer. Callers bound the value first.
    return QByteArray::number(n).rightJustified(largura, '0');
}

// The print-control sequences a serial reading comes with.
std::array<QByteArray, 23> comandosImpressao()
{
    // Built from a counted list because several sequences contain 0x00, where a zero-terminated
    // text would end early and lose the byte.
    const auto b = [](std::initializer_list<char> c) { return QByteArray(std::data(c), qsizetype(c.size())); };
    return {b({'\x00'}),           b({'\x03'}),           b({'\x0E'}),           b({'\x0F'}),
            b({'\x12'}),           b({'\x14'}),           b({'\x16'}),           b({ESC, '\x0E'}),
            b({ESC, '\x0F'}),      b({ESC, 'W', '0'}),    b({ESC, 'W', '1'}),    b({ESC, 'G', '0'}),
            b({ESC, 'G', '1'}),    b({ESC, 'E', '\x00'}), b({ESC, 'E', '\x01'}), b({ESC, '-', '\x00'}),
            b({ESC, '-', '\x01'}), b({ESC, '.', '\x00'}), b({ESC, '.', '\x01'}), b({ESC, '*', '\x00'}),
            b({ESC, '*', '\x01'}), b({ESC, '@', '\x18'}), b({ESC, '@'})};
}

}  // namespace
}  // namespace daruma

using namespace daruma;

// --- creation ----------------------------------------------------------------------------------------

TVOZaECFDaruma::TVOZaECFDaruma(QObject* AOwner) : TVOZaECFClass(AOwner), fsComandosImpressao(comandosImpressao())
{
    fpDevice->SetHandShake(hsRTS_CTS);
    fpModeloStr = QStringLiteral("Daruma");
    fpRFDID = QStringLiteral("DR");
    fpPaginaDeCodigo = 28591;
    fpIdentificaConsumidorRodape = true;
}

TVOZaECFDaruma::~TVOZaECFDaruma() = default;

// --- activation --------------------------------------------------------------------------------------

void TVOZaECFDaruma::Ativar()
{
    if (fpAtivo)
        return;
    // Checked before the base class activates, so a refused port leaves nothing to undo.
    if (!fpDevice || !fpDevice->IsSerialPort())
        throw EVOZaECFErro(
            QStringLiteral("A impressora: %1 requer\nPorta Serial:  (COM1, COM2, COM3, ...)").arg(ModeloStr()));
    TVOZaECFClass::Ativar();

    // What an earlier activation learned is dropped, because another printer may now be on the
    // port. The version matters most: GetNumVersao returns a non-empty fsNumVersao without asking,
    // and would keep the old model and its protocol.
    fsNumVersao.clear();
    fsNumECF.clear();
    fsNumLoja.clear();
    fsUsuarioAtual.clear();
    fsRet244.clear();
    fsNumCRO.clear();
    fsNumCupom.clear();
    fsNumCCF.clear();
    fsSubTotal = plat::Decimal();
    fsNumUltimoItem = 0;
    fsSubModeloECF.clear();
    fsArredonda = QLatin1Char(' ');
    fsTipoRel = QLatin1Char(' ');
    fsEsperaFFCR = false;
    fpMFD = false;
    fpTermica = false;
    fsModeloDaruma = fsIndefinido;

    try {
        // With no version yet the state read takes the oldest printers' command: the first contact.
        GetEstado();
        // An empty version means that neither the register query nor the older identification gave
        // anything usable, so the activation is given up here.
        if (GetNumVersao().isEmpty())
            throw EVOZaECFNaoInicializado(QStringLiteral("Erro inicializando a impressora %1").arg(ModeloStr()));
        // Comes after GetNumVersao because ComutaOnLine looks at fpMFD, which is false until that
        // identification sets it.
        ComutaOnLine();
    } catch (...) {
        // Whatever failed after the base activation, the driver is deactivated before the error
        // goes on, so a caller that catches it does not hold a half-identified printer.
        Desativar();
        throw;
    }
}

// --- identification ----------------------------------------------------------------------------------

QString TVOZaECFDaruma::GetNumVersao()
{
    // The identification runs once per activation; afterwards this is a plain read of the cached
    // text, cheap enough for the methods that choose a command by version.
    if (!fsNumVersao.isEmpty())
        return fsNumVersao;

    const int timeOut = TimeOut();
    QByteArray registro82;
    bool respondeu = false;
    {
        const bool retentar = fsRetentar;
        // Printers that do not know this query may stay silent, so it waits briefly and is not
        // retried. The guard puts both settings back when the block ends, by an exception too;
        // without it the rest of the session would run with the short timeout.
        SetTimeOut(1);
        fsRetentar = false;
        const auto volta = qScopeGuard([this, timeOut, retentar] {
            SetTimeOut(timeOut);
            fsRetentar = retentar;
        });
        // A failure here is an answer in itself: it leaves respondeu false and sends the
        // identification down the older printers' path.
        try {
            fpComandoLOG = "GetNumVersao: registrador 082";
            registro82 = EnviaComando(QByteArray(1, FS) + 'R' + char(0xC8) + "082");
            respondeu = true;
        } catch (const std::exception&) {
        }
    }

    if (respondeu) {
        static const struct {
            const char* codigo;
            TVOZaModelosDaruma modelo;
            const char* nome;
        } modelos[] = {
            {"010053", fs600, "FS-600"},   {"010054", fs2100T, "FS-2100T"}, {"010058", fs600USB, "FS-600 USB"},
            {"010059", fs700L, "FS-700L"}, {"010060", fs700H, "FS-700H"},   {"010061", fs700M, "FS-700M"},
            {"010063", fsMACH1, "MACH1"},  {"010064", fsMACH2, "MACH2"},    {"010062", fsMACH3, "MACH3"}};
        // The reply starts with a colon, 0xC8 and the three register digits, so the value begins
        // at position 6. A value starting with "010053" selects fs600 and the name "FS-600".
        const QByteArray codigo = em(registro82, 6, 6);
        const auto m =
            std::find_if(std::begin(modelos), std::end(modelos), [&](const auto& x) { return codigo == x.codigo; });
        fsSubModeloECF.clear();
        // A code missing from the table leaves the model undefined and its name empty, but the
        // printer is still treated as an MFD one below, because it answered the register query.
        if (m != std::end(modelos)) {
            fsModeloDaruma = m->modelo;
            fsSubModeloECF = QString::fromLatin1(m->nome);
        }
        // Set before the register reads further down: RetornaInfoECF returns an empty value while
        // fpMFD is false.
        fpMFD = true;
        fpTermica = true;
    } else {
        fpMFD = false;
        fpTermica = false;
        QByteArray r;
        {
            SetTimeOut(1);
            const auto volta = qScopeGuard([this, timeOut] { SetTimeOut(timeOut); });
            fpComandoLOG = "GetNumVersao: identificação";
            r = EnviaComando(QByteArray(1, ESC) + char(0xC3));
        }
        // Only the first six bytes identify these models, and the version becomes the model number
        // itself, "345" for ":10043". This path returns before the decimals are read, since the
        // registers need fpMFD.
        const QByteArray seis = r.left(6);
        if (seis == ":10043") {
            fsNumVersao = QStringLiteral("345");
            fsModeloDaruma = fs345;
            fsSubModeloECF = QStringLiteral("FS-345");
        } else if (seis == ":10033") {
            fsNumVersao = QStringLiteral("315");
            fsModeloDaruma = fs315;
            fsSubModeloECF = QStringLiteral("FS-315");
        } else if (seis == ":10004") {
            fsNumVersao = QStringLiteral("2000");
            fsModeloDaruma = fs2000;
            fsSubModeloECF = QStringLiteral("FS-2000");
        } else {
            // Drops the colon and the last of the bytes taken: five bytes, ":123" and CR, give
            // "123". With no reply the length is held at 0 and the version stays empty, which
            // Ativar reports as a failed initialization.
            fsNumVersao = QString::fromLatin1(seis.mid(1, qMax<qsizetype>(0, seis.size() - 2)));
            fsModeloDaruma = fsIndefinido;
            fsSubModeloECF.clear();
        }
        return fsNumVersao;
    }

    // By now the guard has restored the normal timeout and the retries, so this read runs under
    // the caller's settings.
    fsNumVersao = QString::fromLatin1(RetornaInfoECF(QStringLiteral("83")));
    // These defaults hold when register 139 is short or not numeric. Its first digit is for
    // quantities and its second for prices: "32" gives 3 and 2, while "2" alone gives 2 and keeps
    // the default 2 for prices.
    fpDecimaisQtd = 3;
    fpDecimaisPreco = 2;
    const QByteArray decimais = RetornaInfoECF(QStringLiteral("139"));
    if (!decimais.isEmpty() && decimais.at(0) >= '0' && decimais.at(0) <= '9')
        fpDecimaisQtd = decimais.at(0) - '0';
    if (decimais.size() > 1 && decimais.at(1) >= '0' && decimais.at(1) <= '9')
        fpDecimaisPreco = decimais.at(1) - '0';
    return fsNumVersao;
}

int TVOZaECFDaruma::NumVersaoInt()
{
    bool ok = false;
    // Only a plain integer converts: "345" gives 345, but a version with dots or letters gives 0.
    // Comparisons by number must expect that 0.
    const int n = GetNumVersao().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// --- frame and reply ---------------------------------------------------------------------------------

QByteArray TVOZaECFDaruma::MontaFrame(const QByteArray& cmd)
{
    // An empty command gives an empty frame, without a checksum or CR.
    if (cmd.isEmpty())
        return {};
    const bool fs = cmd.at(0) == FS;
    // Only FS commands and the pair GS 0x06 carry a checksum; everything else is ended by CR.
    // VerificaFimImpressao relies on this to send its three status requests through the same
    // function.
    if (!fs && cmd != QByteArray("\x1D\x06", 2))
        return cmd + CR;
    // The checksum is the XOR of every byte, the leading FS or GS included. FS, 'R', 0xC8 and
    // "082" give 0xBC; GS 0x06 gives 0x1D ^ 0x06 = 0x1B. The second result equals ESC, yet no 0x00
    // follows it, as that rule is for FS frames alone.
    char xorByte = 0;
    for (const char c : cmd)
        xorByte = char(xorByte ^ c);
    QByteArray frame = cmd + xorByte;
    // The printer takes these three bytes for the start of a command: behind a 0x00 they are data.
    if (fs && (xorByte == ESC || xorByte == FS || xorByte == GS))
        frame += '\0';
    return frame;
}

QByteArray TVOZaECFDaruma::ExtraiResposta(const QByteArray& Bytes)
{
    // Bytes before the first colon are line noise or leftovers and are dropped. From "x::E21" and
    // CR this returns ":E21" and CR.
    qsizetype inicio = Bytes.indexOf(':');
    if (inicio < 0)
        return {};
    // A run of colons counts as one start, and the last of them is kept. Otherwise each field
    // position, counted from the colon, would be shifted by one.
    while (inicio + 1 < Bytes.size() && Bytes.at(inicio + 1) == ':')
        ++inicio;
    // Without a CR after the start the reply is still incomplete. The empty result is what makes
    // VerificaFimLeitura go on reading; a missing CR (-1) falls under the same test.
    if (Bytes.lastIndexOf(CR) <= inicio)
        return {};
    return Bytes.mid(inicio);
}

QByteArray TVOZaECFDaruma::TrocaNulos(const QByteArray& Texto)
{
    QByteArray r = Texto;
    // Done before trimming in RetornaInfoECF: trimmed() takes spaces off the ends but leaves 0x00
    // in place.
    r.replace('\0', ' ');
    return r;
}

int TVOZaECFDaruma::DigitoHexa(const QByteArray& Resposta, int Posicao)
{
    // Positions count from 1, as in em. A position outside the reply and a character that is no
    // hexadecimal digit both give -1, so a caller can tell "no status" from status 0.
    if (Posicao < 1 || Posicao > Resposta.size())
        return -1;
    const char c = Resposta.at(Posicao - 1);
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// --- one command -------------------------------------------------------------------------------------

QString TVOZaECFDaruma::DescricaoErro(int Codigo)
{
    if (const char16_t* t = textoDe(textosErro, Codigo))
        return QString::fromUtf16(t);
    // A code without a text still shows its number, in at least two digits: 7 reads "Erro
    // retornado pelo ECF: 07".
    return QStringLiteral("Erro retornado pelo ECF: ") + QString::number(Codigo).rightJustified(2, QLatin1Char('0'));
}

QString TVOZaECFDaruma::DescricaoErroEstendido(int Codigo)
{
    if (const char16_t* t = textoDe(textosErroEstendido, Codigo))
        return QString::fromUtf16(t);
    return QStringLiteral("Erro não documentado");
}

QByteArray TVOZaECFDaruma::EnviaComandoDaruma(const QByteArray& cmd)
{
    // The wait for the end marker belongs to one command. It is cleared on every way out, or the
    // next ordinary command would wait for a marker that its reply does not carry.
    const auto fim = qScopeGuard([this] { fsEsperaFFCR = false; });
    // Cleared before sending, because EnviaComando_ECF reads these fields after a failure. A
    // command that gets no reply must not look busy because of the code the previous one left.
    fsErro = fsErroSTD = fsCodAviso = 0;
    fpComandoEnviado.clear();
    fpRespostaComando.clear();

    const QByteArray frame = MontaFrame(cmd);
    SetDeadlockTimeout(2000);
    bool enviado = false;
    while (!enviado) {
        // Bytes left over from an earlier exchange are thrown away before each attempt, so they
        // cannot be taken for this command's reply. The loop ends when the transmission is
        // accepted or when one of these calls throws.
        SerialPurge();
        enviado = TransmitirComando(frame);
    }
    fpComandoEnviado = frame;

    LerResposta();
    // The reply is already in fpRespostaComando, so a failure while clearing the line is of no
    // consequence and must not turn a finished command into an error.
    try {
        SerialPurge();
    } catch (const std::exception&) {
    }
    const QByteArray r = ExtraiResposta(fpRespostaComando);
    // The stored reply and the returned one are the same bytes, both starting at the colon, so the
    // positions used with em hold for either.
    fpRespostaComando = r;

    // Inside this method the local name hides the model constant fs2000; a test against the model
    // here has to go through EhFS2000().
    const bool fs2000 = EhFS2000();
    // The older error form: in ":E21" the code stands at positions 3 and 4.
    const bool comErro = r.startsWith(":E");
    if (comErro)
        fsErro = numero(em(r, 3, 2));
    // This model reports a code in the same place without needing the "E"; "00" there means
    // success.
    if (fs2000 && em(r, 3, 2) != "00")
        fsErro = numero(em(r, 3, 2));
    // The fields of an FS reply; a reply that says "E" where they stand carries its code above and
    // no fields, and must not read as success.
    if (!comErro && frame.size() >= 3 && frame.at(0) == FS && frame.at(1) != 'R') {
        // Two digits of error, three of extended error and two of warning follow the colon.
        // ":2208900" gives fsErro 22, fsErroSTD 89 and fsCodAviso 0.
        fsErro = numero(em(r, 2, 2));
        fsErroSTD = numero(em(r, 4, 3));
        fsCodAviso = numero(em(r, 7, 2));
    }
    // On this model code 8 counts as success. It is cleared before the message is built, so it
    // neither raises an error nor skips the pause after the command.
    if (fs2000 && fsErro == 8)
        fsErro = 0;

    QString mensagem;
    if (fsErro != 0)
        mensagem = DescricaoErro(fsErro);
    bool poucoPapel = false;
    // Code 21 is a notice that the paper is near its end, not a refusal. Its text is dropped so
    // that the command counts as done and only AvisaPoucoPapel is called.
    if (fsErro == 21) {
        mensagem.clear();
        poucoPapel = true;
    }
    // Bit 0 of the warning means low paper: 1 and 3 have it, 40 does not. It is passed on only
    // when there is no error message, which would otherwise compete with it.
    if ((fsCodAviso & 1) && mensagem.isEmpty())
        poucoPapel = true;
    if (poucoPapel)
        AvisaPoucoPapel();

    if (!mensagem.isEmpty()) {
        mensagem = QStringLiteral("Erro retornado pela Impressora: %1\r\n\r\n").arg(ModeloStr()) + mensagem;
        // The extended code only adds detail to a message that fsErro has begun.
        if (fsErroSTD != 0)
            mensagem += QStringLiteral("\r\nErro estendido (%1 -> %2)")
                            .arg(QString::number(fsErroSTD).rightJustified(3, QLatin1Char('0')),
                                 DescricaoErroEstendido(fsErroSTD));
        // Running out of paper has its own handling in place of the exception. If
        // TrataErroSemPapel returns, this method ends normally with the reply.
        if (fsErro == 50 || fsErroSTD == 72)
            TrataErroSemPapel();
        else
            throw EVOZaECFSemResposta(mensagem);
    } else {
        // The pause gives the printer time before the next command. It is spent only after a
        // command that brought no error message; a failed one returns at once to the retry loop.
        plat::Esperar(fsIntervaloAposComando);
    }
    return r;
}

QByteArray TVOZaECFDaruma::EnviaComando_ECF(const QByteArray& cmd)
{
    // Every attempt awaits the reply the operation asked for (a serial reading's end marker too).
    const bool esperaFFCR = fsEsperaFFCR;
    const auto fim = qScopeGuard([this] { fsEsperaFFCR = false; });
    for (int tentativa = 1;; ++tentativa) {
        fsEsperaFFCR = esperaFFCR;
        try {
            return EnviaComandoDaruma(cmd);
        } catch (...) {
            // Logged before the decision to retry, so each failed attempt leaves its codes in the
            // log, including the ones a later attempt makes good.
            GravaLog("Daruma: Falha no Envio do CMD. Tentativa: " + QByteArray::number(tentativa) + " - Erro: " +
                     QByteArray::number(fsErro) + " - Estendido: " + QByteArray::number(fsErroSTD) + " -> " +
                     DescricaoErroEstendido(fsErroSTD).toUtf8() + " Cod.Aviso: " + QByteArray::number(fsCodAviso));
            // A busy printer refused the command: it is asked again a moment later, ten times at
            // most; then its refusal stands, for nothing of it was done.
            const bool ocupada = fsCodAviso == 40 || fsErro == 35 || fsErro == 99;
            // Attempts 1 to 9 are followed by a pause of 100 and a new try; the tenth rethrows the
            // original exception with its message intact.
            if (!ocupada || tentativa >= 10)
                throw;
            GravaLog("        Tentando novamente");
            plat::Esperar(100);
        }
    }
}

// --- end of the reply and of the printing ------------------------------------------------------------

bool TVOZaECFDaruma::VerificaFimLeitura(QByteArray& Retorno, QDateTime& TempoLimite)
{
    Q_UNUSED(TempoLimite);
    // Bytes still waiting mean that the reply goes on, even when what has arrived already looks
    // complete.
    if (Retorno.isEmpty() || SerialWaitingData() > 0)
        return false;
    if (fsEsperaFFCR)
        return Retorno.right(5).contains(QByteArray("\xFF\x0D", 2));
    return !ExtraiResposta(Retorno).isEmpty();
}

bool TVOZaECFDaruma::VerificaFimImpressao(QDateTime& TempoLimite)
{
    if (!fpDevice)
        return true;
    // A printer that is not in line cannot be asked. The result is "not finished yet", after a
    // short pause that keeps a polling caller from spinning.
    if (!EmLinha(1)) {
        plat::Esperar(100);
        return false;
    }
    // Each family has its own status request, and its reply holds the status digit at a different
    // position. The command and the position must change together.
    QByteArray pedido;
    int posicao = 0;
    if (fpMFD) {
        pedido = QByteArray(1, GS) + '\x06';
        posicao = 7;
    } else if (EhFS2000()) {
        pedido = QByteArray(1, GS) + '\x05';
        posicao = 6;
    } else {
        pedido = QByteArray(1, GS) + char(0xFF);
        posicao = 9;
    }
    QByteArray recebido;
    try {
        plat::Esperar(100);
        SerialPurge();
        // Sent straight to the device, not through EnviaComando: that would call the retries and
        // error handling, and overwrite the last command, its reply and its error codes, which
        // this polling leaves alone.
        fpDevice->EnviaString(MontaFrame(pedido));
        int vazios = 0;
        // VerificaFimLeitura takes the limit by reference, so it is given a copy; the caller's
        // limit moves only further down, once a reply has really come.
        QDateTime limite = TempoLimite;
        // Gives up after six rounds without data. The count is never reset, so it covers the whole
        // reply and not just the silence at its end; rounds that bring bytes do not add to it.
        while (vazios <= 5) {
            QByteArray pedaco;
            // A receive that fails counts as an empty round, and what had arrived before it is
            // kept.
            try {
                pedaco = SerialRecvPacket(200);
            } catch (const std::exception&) {
            }
            if (pedaco.isEmpty() && SerialWaitingData() <= 0) {
                ++vazios;
                plat::Esperar(50);
            }
            recebido += pedaco;
            if (VerificaFimLeitura(recebido, limite))
                break;
        }
    } catch (const std::exception&) {
    }
    const QByteArray r = ExtraiResposta(recebido);
    try {
        SerialPurge();
    } catch (const std::exception&) {
    }
    // No complete reply is not proof that printing ended, so the answer is "not yet" and the time
    // limit is left to run out.
    if (r.isEmpty())
        return false;
    // A printer that answers is alive, however long the document takes, so the limit is counted
    // again from now. Only silence can use it up.
    TempoLimite = plat::Agora().addSecs(TimeOut());
    const int status = DigitoHexa(r, posicao);
    if (status < 0)
        return false;
    const bool bit0 = (status & 1) != 0;
    // The meaning of bit 0 depends on the model. With digit '1' an FS-2000 has finished and the
    // others are still printing; with '2', where the bit is clear, it is the reverse.
    return EhFS2000() ? bit0 : !bit0;
}

// --- information registers ---------------------------------------------------------------------------

QByteArray TVOZaECFDaruma::RetornaInfoECF(const QString& Registrador)
{
    // Printers without registers give an empty value and are sent nothing, so callers must treat
    // empty as "not available".
    if (!fpMFD)
        return {};
    bool ok = false;
    int numeroReg = Registrador.trimmed().toInt(&ok);
    // Text that is not a number becomes 0 and is refused by the range test below, before anything
    // reaches the printer.
    if (!ok)
        numeroReg = 0;
    if (numeroReg < 1 || numeroReg > 578)
        throw EVOZaECFErro(
            QStringLiteral("Não existe nenhum Informação com o Registrador: %1(%2)").arg(Registrador).arg(numeroReg));
    const QByteArray nnn = digitos(numeroReg, 3);
    // The printer repeats 0xC8 and the register number after the colon. For "139" the header is
    // five bytes, and a reply with "32" and CR after it has its CR at index 7, so 7 - 5 = 2
    // characters of value are taken.
    const QByteArray cabecalho = QByteArray(1, ':') + char(0xC8) + nnn;
    QByteArray r;
    // Only a reply with the wrong header is asked for again, three times in all with a pause
    // between them. An exception from EnviaComando leaves at once.
    for (int tentativa = 1; tentativa <= 3; ++tentativa) {
        fpComandoLOG = "RetornaInfoECF(" + nnn + ")";
        r = EnviaComando(QByteArray(1, FS) + 'R' + char(0xC8) + nnn);
        // The value ends at the reply's CR: bytes after it are no part of it.
        if (r.left(5) == cabecalho)
            return TrocaNulos(r.mid(5, r.lastIndexOf(CR) - 5)).trimmed();
        GravaLog("RetornaInfoECF: resposta não confere com o registrador " + nnn + ": " +
                 TVOZaDevice::TraduzirBytes(r));
        if (tentativa < 3)
            plat::Esperar(200);
    }
    // A value of another register would pass for this one (a counter, a COO, a total).
    throw EVOZaECFSemResposta(QStringLiteral("Resposta do ECF não confere com o registrador %1").arg(numeroReg));
}

void TVOZaECFDaruma::ComutaOnLine()
{
    // Does nothing on the older printers, so Ativar can call it without looking at the model.
    if (!fpMFD)
        return;
    fpComandoLOG = "ComutaOnLine";
    EnviaComando(QByteArray(1, GS) + '\x08');
}

// --- serial readings ---------------------------------------------------------------------------------

QByteArray TVOZaECFDaruma::RemoveComandosImpressao(const QByteArray& Texto) const
{
    // Longest first: the single bytes are also the last byte of longer sequences.
    std::array<QByteArray, 23> ordem = fsComandosImpressao;
    // With 0x0E removed first, the pair ESC 0x0E would leave a lone ESC in the text. In the same
    // way ESC '@' must wait for ESC '@' 0x18, or the 0x18 would stay behind.
    std::stable_sort(ordem.begin(), ordem.end(),
                     [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
    QByteArray r = Texto;
    // Neither CR nor LF is in the list, so the line breaks survive for LeituraSerial to split on.
    for (const QByteArray& s : ordem)
        r.replace(s, QByteArray());
    return r;
}

void TVOZaECFDaruma::LeituraSerial(const QByteArray& cmd, int lTimeOut, QStringList& Linhas)
{
    // Emptied before the command is sent, so a reading that fails leaves no lines from an earlier
    // one.
    Linhas.clear();
    // Set just before sending: it applies to this one command and is cleared when the command
    // ends, whatever its result.
    fsEsperaFFCR = true;
    QByteArray r = EnviaComando(cmd, lTimeOut);
    // The reading without its frame: the reply's head before it (the colon, and the error fields of an
    // FS command or the number of an FS R query) and the end marker 0xFF CR after it.
    if (r.startsWith(':')) {
        qsizetype cabeca = 1;
        // An FS R query has five bytes to drop, the colon, 0xC8 and three digits; another FS
        // command has nine. For other commands only the colon goes.
        if (cmd.startsWith(FS) && cmd.size() >= 2)
            cabeca = cmd.at(1) == 'R' ? 5 : 9;
        r.remove(0, qMin(cabeca, r.size()));
    }
    // Found before the line ends are converted, because that step would turn the marker's CR into
    // a line feed and hide it. A reading without the marker is kept whole.
    const qsizetype fimLeitura = r.lastIndexOf(QByteArray("\xFF\x0D", 2));
    if (fimLeitura >= 0)
        r.truncate(fimLeitura);
    r = RemoveComandosImpressao(r);
    // The pairs go first. Replacing the single CR before them would make two breaks out of each CR
    // LF and put a blank line between all the lines.
    r.replace("\r\n", "\n");
    r.replace('\r', '\n');
    // Only one final break is removed, the one that ends the last line; blank lines before it
    // belong to the reading and stay.
    if (r.endsWith('\n'))
        r.chop(1);
    // Splitting an empty text would give a list with one empty line, so an empty reading leaves
    // Linhas empty instead.
    if (!r.isEmpty())
        Linhas = DecodificarPaginaDeCodigoECF(r).split(QLatin1Char('\n'));
}

// --- tags and bar codes ------------------------------------------------------------------------------

QByteArray TVOZaECFDaruma::TraduzirTag(const QByteArray& ATag)
{
    return TraduzirTagDaruma(ATag);
}

QByteArray TVOZaECFDaruma::TraduzirTagBloco(const QByteArray& ATag, const QByteArray& Conteudo)
{
    return TraduzirTagBlocoDaruma(ATag, Conteudo, this);
}

QByteArray TraduzirTagDaruma(const QByteArray& ATag)
{
    // The lengths are written out because the closing forms end in 0x00, which a zero-terminated
    // text would lose.
    static const std::pair<const char*, QByteArray> tags[] = {
        {"<e>", QByteArray("\x1BW\x01", 3)}, {"</e>", QByteArray("\x1BW\x00", 3)},
        {"<n>", QByteArray("\x1BG\x01", 3)}, {"</n>", QByteArray("\x1BG\x00", 3)},
        {"<s>", QByteArray("\x1B-\x01", 3)}, {"</s>", QByteArray("\x1B-\x00", 3)},
        {"<c>", QByteArray("\x1B\x0F", 2)},  {"</c>", QByteArray("\x12", 1)}};
    const QByteArray tag = ATag.toLower();
    const auto t = std::find_if(std::begin(tags), std::end(tags), [&](const auto& x) { return tag == x.first; });
    // An unknown tag gives an empty array. Tags are compared in lower case, so "<N>" and "<n>" are
    // the same.
    return t == std::end(tags) ? QByteArray() : t->second;
}

QByteArray TraduzirTagBlocoDaruma(const QByteArray& ATag, const QByteArray& Conteudo, TVOZaECFClass* ECF)
{
    // The order is part of the protocol: the index plus 1 is the type sent to the printer.
    // "<ean13>" is 1, "<code39>" is 6 and "<code11>" is 11, so a new tag inserted in the middle
    // would change the types after it.
    static const char* const tipos[] = {"<ean13>",  "<ean8>", "<std>",     "<inter>", "<code128>", "<code39>",
                                        "<code93>", "<upca>", "<codabar>", "<msi>",   "<code11>"};
    const QByteArray tag = ATag.toLower();
    const auto t = std::find_if(std::begin(tipos), std::end(tipos), [&](const char* x) { return tag == x; });
    if (t == std::end(tipos))
        return Conteudo;
    return ComandoCodBarrasDaruma(int(t - std::begin(tipos)) + 1, Conteudo, ECF);
}

QByteArray ComandoCodBarrasDaruma(int Tipo, const QByteArray& Conteudo, TVOZaECFClass* ECF)
{
    // A null ECF is allowed: the cast then gives null, and the settings fall back to width 2,
    // height 5 and no printed code.
    const bool escECF = dynamic_cast<TVOZaECFEscECF*>(ECF) != nullptr;
    const TVOZaECFConfigBarras* barras = ECF ? ECF->ConfigBarras() : nullptr;
    // Held between 2 and 5, so an unset width of 0 becomes 2 and the single digit sent below is
    // enough.
    const int largura = qBound(2, barras ? barras->LarguraLinha : 0, 5);
    const int alturaDada = barras ? barras->Altura : 0;
    // Height 0 means "not set" and takes the default for the protocol, 50 or 5. Other values are
    // held between 5 and 99, which fits two digits: 3 becomes 5 and 120 becomes 99.
    const int altura = alturaDada == 0 ? (escECF ? 50 : 5) : qBound(5, alturaDada, 99);
    const int mostrar = barras && barras->MostrarCodigo ? 1 : 0;
    QByteArray r = QByteArray(1, ESC) + 'b';
    // This protocol takes the parameters as raw bytes: type 1 with the defaults is ESC 'b' 0x01
    // 0x02 0x32 0x00. The contents follow, closed by 0x00 and two more control bytes.
    if (escECF) {
        r += char(Tipo);
        r += char(largura);
        r += char(altura);
        r += char(mostrar);
        return r + Conteudo + '\0' + '\x16' + '\x12';
    }
    // Here the parameters are decimal digits in fixed widths of 2, 1, 2 and 2. Type 1 with width
    // 2, height 5 and no printed code gives "0120500" after ESC 'b', then the contents and a
    // closing 0x00.
    return r + digitos(Tipo, 2) + digitos(largura, 1) + digitos(altura, 2) + digitos(mostrar, 2) + Conteudo + '\0';
}

QString DescricaoErroMFDDaruma(quint8 Codigo)
{
    // These codes have their own table: 143, for instance, has a different text among the extended
    // errors. A code not listed, 0 included, gets the general text below.
    if (const char16_t* t = textoDe(textosErroMFD, Codigo))
        return QString::fromUtf16(t);
    return QStringLiteral("Erro não catalogado!");
}
