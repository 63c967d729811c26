/*
 * Interface for a pipeline service that is started and stopped.
 */
#pragma once

namespace vantorel {

class PipelineServiceProtocol {
public:
    virtual ~PipelineServiceProtocol() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

} // namespace vantorel
