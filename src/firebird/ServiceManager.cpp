/*
 * Attaches to a service manager, starts a request on it and hands the output back line by line.
 * attach() makes the attachment that start() and nextLine() call through, and start() resets the
 * end flag and the stream state that later reads advance. Both run their server call under an
 * AwaitedAnswer and pass the status to detachIfRefused(), so a refusal drops the attachment before
 * its error is thrown. The settings can be changed only while detached.
 */
#include "firebird/ServiceManager.h"

#include "firebird/ClientHandles.h"
#include "firebird/Error.h"
#include "firebird/ParameterBlocks.h"
#include "firebird/ServerSilence.h"
#include "firebird/ServiceReply.h"

#include <utility>

namespace fb {
namespace {

// A line's text can take at most 31996 of these bytes, since parseLineReply() needs three for the
// header and one for isc_info_end.
constexpr unsigned short kReplyBufferSize = 32000;

} // namespace

std::string serviceManagerAddress(Protocol protocol, const std::string& serverName)
{
    if (protocol == Protocol::Local)
        return "service_mgr";
    return serverName + ":service_mgr";
}

ServiceManager::ServiceManager(std::string libraryName)
    : m_libraryName(std::move(libraryName))
{
}

ServiceManager::~ServiceManager() = default;

void ServiceManager::setServerName(const std::string& name)
{
    requireDetached();
    m_serverName = name;
}

void ServiceManager::setProtocol(Protocol protocol)
{
    requireDetached();
    m_protocol = protocol;
    // Only the choice of Local clears the name. One set afterwards is kept, but
    // serviceManagerAddress() leaves it out while the protocol is Local.
    if (m_protocol == Protocol::Local)
        m_serverName.clear();
}

void ServiceManager::setParams(const std::vector<std::string>& lines)
{
    requireDetached();
    m_params = lines;
}

std::string ServiceManager::serverName() const
{
    return m_serverName;
}

Protocol ServiceManager::protocol() const
{
    return m_protocol;
}

void ServiceManager::attach()
{
    requireDetached();
    // Checked before the library is loaded, so a missing name is reported even where no client
    // library could be.
    if (m_protocol == Protocol::TCP && m_serverName.empty())
        throw Error(kServerNameMissing);
    const std::string spb =
        blocks::serviceAttach(m_params, m_protocol == Protocol::Local, serverSilenceLimit());
    const ClientLibrary& library = ClientLibrary::load(m_libraryName);
    // If the construction throws, m_attachment is never assigned and stays null, so active()
    // remains false.
    m_attachment = std::make_unique<ServiceAttachment>(
        library, serviceManagerAddress(m_protocol, m_serverName), spb);
}

void ServiceManager::start(const std::string& request)
{
    requireAttached();
    const auto requestLength = lengthArgument<unsigned short>(request, "Service request");
    m_endOfOutput = false;
    m_stream = {};
    // Has to be set before silenceProbe() below, which reads it to decide whether this very start
    // gets a probe.
    m_awaitingFirstVerboseLine = blocks::asksVerboseOutput(request);
    // A 4.0 server opens the request's files before it answers the start itself, so there the
    // start is the wait for the first verbose line, and is watched as that read is.
    const AwaitedAnswer awaited(silenceProbe());
    Status status;
    m_attachment->library().serviceStart(
        status.get(), m_attachment->get(), nullptr, requestLength, request.data());
    detachIfRefused(status, awaited);
}

std::function<bool()> ServiceManager::silenceProbe() const
{
    return m_awaitingFirstVerboseLine ? AnswerWatch::Probe() : m_attachment->freshAttachAnswers();
}

std::string ServiceManager::nextLine()
{
    // Tested before the attachment, so reading on after the last line gives "" even once the
    // service is detached.
    if (m_endOfOutput)
        return {};
    requireAttached();
    const char items[] = {isc_info_svc_line};
    std::string reply(kReplyBufferSize, '\0');
    const AwaitedAnswer awaited(silenceProbe());
    // Cleared after the probe was chosen: this read still goes without one if it is the first
    // verbose read, and the reads after it get one.
    m_awaitingFirstVerboseLine = false;
    Status status;
    m_attachment->library().serviceQuery(status.get(), m_attachment->get(), nullptr, 0, nullptr,
        sizeof items, items, kReplyBufferSize, reply.data());
    detachIfRefused(status, awaited);
    OutputLine line = parseLineReply(reply);
    m_endOfOutput = line.endOfOutput;
    return std::move(line.text);
}

bool ServiceManager::eof() const
{
    return m_endOfOutput;
}

bool ServiceManager::active() const
{
    return m_attachment != nullptr;
}

void ServiceManager::detach()
{
    if (!m_attachment)
        return;
    // Moved out first, so the member is already null if the detach throws, and a second detach()
    // does nothing.
    const std::unique_ptr<ServiceAttachment> attachment = std::move(m_attachment);
    attachment->detach();
}

void ServiceManager::requireDetached() const
{
    if (m_attachment)
        throw Error(kServiceAttached);
}

void ServiceManager::requireAttached() const
{
    if (!m_attachment)
        throw Error(kServiceNotAttached);
}

void ServiceManager::detachIfRefused(const Status& status, const AwaitedAnswer& awaited)
{
    if (!status.failed())
        return;
    // The text has to be made before the reset, because the library that describes the status is
    // reached through m_attachment.
    const std::string description = awaited.failure(m_attachment->library().describe(status.get()));
    m_attachment.reset();
    throw Error(description);
}

} // namespace fb
