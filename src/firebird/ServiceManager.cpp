#include "firebird/ServiceManager.h"

#include "firebird/ClientHandles.h"
#include "firebird/Error.h"
#include "firebird/ParameterBlocks.h"
#include "firebird/ServiceReply.h"

#include <utility>

namespace fb {
namespace {

// The reply buffer of one output read.
constexpr unsigned short replyBufferSize = 32000;

} // namespace

std::string serviceManagerAddress(Protocol protocol, const std::string& serverName)
{
    if (protocol == Protocol::Local)
        return "service_mgr";
    return serverName + ":service_mgr";
}

ServiceManager::ServiceManager(std::string libraryName)
    : libraryName_(std::move(libraryName))
{
}

ServiceManager::~ServiceManager() = default;

void ServiceManager::setServerName(const std::string& name)
{
    requireDetached();
    serverName_ = name;
}

void ServiceManager::setProtocol(Protocol protocol)
{
    requireDetached();
    protocol_ = protocol;
    if (protocol_ == Protocol::Local)
        serverName_.clear();
}

void ServiceManager::setParams(const std::vector<std::string>& lines)
{
    requireDetached();
    params_ = lines;
}

std::string ServiceManager::serverName() const
{
    return serverName_;
}

Protocol ServiceManager::protocol() const
{
    return protocol_;
}

void ServiceManager::attach()
{
    requireDetached();
    if (protocol_ == Protocol::TCP && serverName_.empty())
        throw Error("Server Name Missing");
    const std::string spb = blocks::serviceAttach(params_, protocol_ == Protocol::Local);
    const ClientLibrary& library = ClientLibrary::load(libraryName_);
    attachment_ = std::make_unique<ServiceAttachment>(library, serviceManagerAddress(protocol_, serverName_), spb);
}

void ServiceManager::start(const std::string& request)
{
    requireAttached();
    const auto requestLength = lengthArgument<unsigned short>(request, "Service request");
    endOfOutput_ = false;
    Status status;
    attachment_->library().serviceStart(status.get(), attachment_->get(), nullptr, requestLength,
                                        request.data());
    detachIfRefused(status);
}

std::string ServiceManager::nextLine()
{
    if (endOfOutput_)
        return {};
    requireAttached();
    const char items[] = {isc_info_svc_line};
    std::string reply(replyBufferSize, '\0');
    Status status;
    attachment_->library().serviceQuery(status.get(), attachment_->get(), nullptr, 0, nullptr,
                                        sizeof items, items, replyBufferSize, reply.data());
    detachIfRefused(status);
    OutputLine line = parseLineReply(reply);
    endOfOutput_ = line.endOfOutput;
    return std::move(line.text);
}

bool ServiceManager::eof() const
{
    return endOfOutput_;
}

bool ServiceManager::active() const
{
    return attachment_ != nullptr;
}

void ServiceManager::detach()
{
    if (!attachment_)
        return;
    const std::unique_ptr<ServiceAttachment> attachment = std::move(attachment_);
    attachment->detach();
}

void ServiceManager::requireDetached() const
{
    if (attachment_)
        throw Error("Cannot perform operation -- service is attached");
}

void ServiceManager::requireAttached() const
{
    if (!attachment_)
        throw Error("Cannot perform operation -- service is not attached");
}

void ServiceManager::detachIfRefused(const Status& status)
{
    if (!status.failed())
        return;
    const std::string description = attachment_->library().describe(status.get());
    attachment_.reset();
    throw Error(description);
}

} // namespace fb
