/*
 * Gives each payment manager of the plain file dialect its starting name, file paths and program.
 * Each constructor passes its manager type to TVOZaTEFDClassTXT and then hands a row of defaults
 * to aplicar, which sets them through the ordinary setters, so a later call of the same setters
 * replaces them. One manager departs from this pattern: it finds its program through the
 * environment and adds a line to some requests before the base class finishes them.
 */
#include "VOZaTEFDTXT.h"

#include "VOZaTEFD.h"

namespace {

// The rows below fill this by position and all members have the same type, so two swapped paths
// would still compile. The order is name, request, response, status, temporary file, program.
struct Padroes {
    const char* nome;
    const char* req;
    const char* resp;
    const char* sts;
    const char* tmp;
    const char* exe;
};

void aplicar(TVOZaTEFDClassTXT* c, const Padroes& p)
{
    c->SetName(QString::fromUtf8(p.nome));
    c->SetArqReq(QString::fromUtf8(p.req));
    c->SetArqResp(QString::fromUtf8(p.resp));
    c->SetArqSTS(QString::fromUtf8(p.sts));
    c->SetArqTemp(QString::fromUtf8(p.tmp));
    c->SetGPExeName(QString::fromUtf8(p.exe));
}

}  // namespace

TVOZaTEFDDial::TVOZaTEFDDial(QObject* AOwner) : TVOZaTEFDClassTXT(AOwner, TVOZaTEFDTipo::gpTefDial)
{
    aplicar(this, {"TEF_DIAL", "C:\\TEF_DIAL\\req\\intpos.001", "C:\\TEF_DIAL\\resp\\intpos.001",
                   "C:\\TEF_DIAL\\resp\\intpos.sts", "C:\\TEF_DIAL\\req\\intpos.tmp", "C:\\TEF_DIAL\\tef_dial.exe"});
}

TVOZaTEFDDisc::TVOZaTEFDDisc(QObject* AOwner) : TVOZaTEFDClassTXT(AOwner, TVOZaTEFDTipo::gpTefDisc)
{
    aplicar(this, {"TEF_Disc", "C:\\TEF_Disc\\req\\intpos.001", "C:\\TEF_Disc\\resp\\intpos.001",
                   "C:\\TEF_Disc\\resp\\intpos.sts", "C:\\TEF_Disc\\req\\intpos.tmp", "C:\\TEF_Disc\\tef_Disc.exe"});
}

TVOZaTEFDHiper::TVOZaTEFDHiper(QObject* AOwner) : TVOZaTEFDClassTXT(AOwner, TVOZaTEFDTipo::gpHiperTef)
{
    aplicar(this, {"HiperTEF", "C:\\HiperTEF\\req\\IntPos.001", "C:\\HiperTEF\\resp\\IntPos.001",
                   "C:\\HiperTEF\\resp\\IntPos.sts", "c:\\HiperTEF\\req\\IntPos.tmp", "C:\\HiperTEF\\HiperTEF.exe"});
}

TVOZaTEFDGpu::TVOZaTEFDGpu(QObject* AOwner) : TVOZaTEFDClassTXT(AOwner, TVOZaTEFDTipo::gpTefGpu)
{
    aplicar(this, {"TEF_GPU", "C:\\TEF_GPU\\req\\intpos.001", "C:\\TEF_GPU\\resp\\intpos.001",
                   "C:\\TEF_GPU\\resp\\intpos.sts", "C:\\TEF_GPU\\req\\intpos.tmp", "C:\\TEF_GPU\\GPU.exe"});
}

TVOZaTEFDAuttar::TVOZaTEFDAuttar(QObject* AOwner) : TVOZaTEFDClassTXT(AOwner, TVOZaTEFDTipo::gpTefAuttar)
{
    // The program is left empty in the row because its folder depends on the machine. The call
    // below must stay after aplicar, which would otherwise blank the path again.
    aplicar(this, {"TEFAuttar", "C:\\Auttar_TefIP\\req\\intpos.001", "C:\\Auttar_TefIP\\resp\\intpos.001",
                   "C:\\Auttar_TefIP\\resp\\intpos.sts", "C:\\Auttar_TefIP\\req\\intpos.tmp", ""});
    SetGPExeName(CaminhoPrograma(QProcessEnvironment::systemEnvironment()));
}

// The environment comes in as a parameter, so the choice can be tried with made-up variables. The
// (x86) variable goes first because 64-bit Windows keeps 32-bit programs there. A variable holding
// only blanks counts as not set. With ProgramFiles(x86) at D:\Apps the result is
// D:\Apps\Auttar\IntegradorTEF-IP.exe.
QString TVOZaTEFDAuttar::CaminhoPrograma(const QProcessEnvironment& AAmbiente)
{
    QString pasta = AAmbiente.value(QStringLiteral("ProgramFiles(x86)")).trimmed();
    if (pasta.isEmpty())
        pasta = AAmbiente.value(QStringLiteral("ProgramFiles")).trimmed();
    if (pasta.isEmpty())
        return QStringLiteral("C:\\Program Files (x86)\\Auttar\\IntegradorTEF-IP.exe");
    return pasta + QStringLiteral("\\Auttar\\IntegradorTEF-IP.exe");
}

void TVOZaTEFDAuttar::FinalizarRequisicao()
{
    // Checked before Req() is read, since the header means something only in a request that was
    // started.
    VerificarRequisicaoIniciada();
    const QString h = Req()->Header();
    // The first CRT of a sale finds no pending response and goes out without the line; a second
    // one, with Count() at 1, gets it. Requests with other headers are left alone.
    if ((h == QLatin1String("CRT") || h == QLatin1String("CNF")) && Componente()->RespostasPendentes()->Count() > 0)
        Req()->GravaInformacao(99, 0, QStringLiteral("1"));
    // Must come last: the line has to be in the request before the base class finishes it.
    TVOZaTEFDClassTXT::FinalizarRequisicao();
}

TVOZaTEFDGoodCard::TVOZaTEFDGoodCard(QObject* AOwner) : TVOZaTEFDClassTXT(AOwner, TVOZaTEFDTipo::gpGoodCard)
{
    // All four exchange files share one folder here, so only their names keep request, response,
    // status and temporary file apart.
    aplicar(this, {"GoodCard", "C:\\good\\getreq.dat", "C:\\good\\getresp.dat", "C:\\good\\getstat.dat",
                   "C:\\good\\gettemp.dat", "C:\\good\\GETGoodMed.exe"});
}

TVOZaTEFDFoxWin::TVOZaTEFDFoxWin(QObject* AOwner) : TVOZaTEFDClassTXT(AOwner, TVOZaTEFDTipo::gpFoxWin)
{
    aplicar(this, {"FwTEF", "C:\\FwTEF\\req\\intpos.001", "C:\\FwTEF\\rsp\\intpos.001", "C:\\FwTEF\\rsp\\intpos.sts",
                   "C:\\FwTEF\\req\\intpos.tmp", "C:\\FwTEF\\bin\\FwTEF.exe"});
}

TVOZaTEFDPetroCard::TVOZaTEFDPetroCard(QObject* AOwner) : TVOZaTEFDClassTXT(AOwner, TVOZaTEFDTipo::gpPetrocard)
{
    aplicar(this, {"PetroCard", "C:\\CardTech\\req\\intpos.001", "C:\\CardTech\\resp\\intpos.001",
                   "C:\\CardTech\\resp\\intpos.sts", "C:\\CardTech\\req\\intpos.tmp", "C:\\CardTech\\sac.exe"});
}

TVOZaTEFDCrediShop::TVOZaTEFDCrediShop(QObject* AOwner) : TVOZaTEFDClassTXT(AOwner, TVOZaTEFDTipo::gpCrediShop)
{
    aplicar(this, {"CrediShop", "C:\\tef_cshp\\req\\intpos.001", "C:\\tef_cshp\\resp\\intpos.001",
                   "C:\\tef_cshp\\resp\\intpos.sts", "C:\\tef_cshp\\req\\intpos.tmp", "C:\\tef_cshp\\vpos_tef.exe"});
}

TVOZaTEFDConvCard::TVOZaTEFDConvCard(QObject* AOwner) : TVOZaTEFDClassTXT(AOwner, TVOZaTEFDTipo::gpConvCard)
{
    // The status file ends in .ok and the program lies in another folder than the exchange files,
    // so neither can be derived from the request path.
    aplicar(this, {"ConvCard", "C:\\ger_convenio\\tx\\crtsol.001", "C:\\ger_convenio\\rx\\crtsol.001",
                   "C:\\ger_convenio\\rx\\crtsol.ok", "C:\\ger_convenio\\tx\\crtsol.tmp",
                   "C:\\ger_convcard\\convcard.exe"});
}
