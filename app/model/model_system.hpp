#pragma once
// KQModelSystem: the built-in library of KQ and the settings record of one compile. Its
// constructor enters every built-in function and named constant into the compile's
// globals; its members are the built-ins (bound by name in builtin_catalogue.cpp) and
// the settings that the built-ins set and the deck generator reads: frequencies, ground,
// radial sets, pattern requests, kernel, precision and the run budget.
//
// Every built-in acts on the run this library was compiled for: errors go to its own run
// context, the radial screen is its own document's, never whatever window is current.
// Settings read by other threads (the dispatcher's precision and keep flags, the stop
// flag in the base) are atomic.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "language/library_services.hpp"
#include "language/random_noise.hpp"
#include "model/radial_screen.hpp"
#include "model/radials.hpp"
#include "model/run_host.hpp"
#include "model/wire.hpp"

namespace kq {

class RuntimeStack;
class KQSymbolTable;

class KQModelSystem : public KQSystem {
  public:
    static constexpr std::size_t kModelNameCapacity = 255;
    // Bounds that keep a runaway model from exhausting memory while its deck is built.
    static constexpr std::size_t kMaxFrequencies = 100000;
    static constexpr std::int64_t kMaxRadials = 10000;  // over all sets of a model run
    static constexpr std::int64_t kMaxScreenRadials = 99999;  // the GN card's five columns

    KQModelSystem(KQSymbolTable& globals, std::int64_t documentNumber);

    // The factory the compiler uses to make one library per compile.
    static KQSystemFactory factory();

    // Enters the built-ins and constants into the globals (flag: always 0 when modelling).
    // The table is not kept: the compile owns it and may end before this library does.
    static void makeSystem(KQSymbolTable& globals, int flag);

    // --- KQSystem ---
    void resetFarFieldDisplacement() override { farFieldDisplacement_ = 999.5; }
    void setHasFrequencyDependentNetwork(bool d) override { hasFrequencyDependentNetwork_ = d; }
    void setModelName(const char* name) override;
    KQValue perform(const std::string& selector, const ArgList& args, const Prototypes& prototypes) override;

    // --- run context and document ---
    void setRuntimeStack(const std::shared_ptr<RuntimeStack>& stack) { stack_ = stack; }
    std::shared_ptr<RuntimeStack> runtimeStack() const { return stack_.lock(); }
    void setRadialScreen(std::shared_ptr<QIRRadials> screen) { radialScreen_ = std::move(screen); }
    const std::shared_ptr<QIRRadials>& radialScreen() const { return radialScreen_; }
    // Appends a built-in's own message to the run's errors (the error log without a run).
    void runtimeError(const std::string& message) const;

    // --- accessors ---
    std::int64_t tags() const { return tag_; }
    std::int64_t nextTag() { return ++tag_; }
    double farFieldDisplacement() { return farFieldDisplacement_ += 0.5; }
    bool hasFrequencyDependentNetwork() const { return hasFrequencyDependentNetwork_; }
    const std::vector<double>& frequencyArray() const { return frequencyArray_; }
    const std::string& modelName() const { return modelName_; }
    const std::vector<double>& azimuthPlots() const { return azimuthPlots_; }
    const std::vector<double>& elevationPlots() const { return elevationPlots_; }
    const std::vector<std::shared_ptr<KQRadials>>& radials() const { return radials_; }
    float azimuthPlotDistance() const { return azimuthPlotDistance_; }
    float elevationPlotDistance() const { return elevationPlotDistance_; }
    float azimuthPlotRotation() const { return azimuthPlotRotation_; }
    double dielectric() const { return dielectric_; }
    double conductivity() const { return conductivity_; }
    bool isFreeSpace() const { return isFreeSpace_; }
    bool isPerfectGround() const { return isPerfectGround_; }
    bool isSommerfeld() const { return isSommerfeld_; }
    bool useExtendedKernel() const { return isUseExtendedKernel_; }
    std::int64_t documentNumber() const { return documentNumber_; }
    bool useQuadPrecision() const { return useQuadPrecision_.load(); }
    void setUseQuadPrecision(bool v) { useQuadPrecision_.store(v); }
    bool keepDataBetweenModelRuns() const { return keepDataBetweenModelRuns_.load(); }
    void setKeepDataBetweenModelRuns(bool v) { keepDataBetweenModelRuns_.store(v); }
    std::int64_t runLoops() const { return runLoops_; }
    void setRunLoops(std::int64_t n) { runLoops_ = n; }
    // Before every model() run: tags from 1 again, no plot requests, no radial sets.
    void clearRadialsAndPlots();
    UniformNoise& uniformNoise() { return uniformNoise_; }
    GaussianNoise& gaussianNoise() { return gaussianNoise_; }

    // --- wire makers ---
    // A new wire with the next tag (not added to the geometry elements).
    std::shared_ptr<KQWire> wireElement(const Coordinate& end1, const Coordinate& end2, double radius,
                                        std::int64_t segments);
    // The same, appended to the run's geometry elements.
    std::shared_ptr<KQWire> newWire(const Coordinate& end1, const Coordinate& end2, double radius,
                                    std::int64_t segments);
    std::shared_ptr<KQWire> newWire(const KQGeometry& g, double radius, std::int64_t segments);

    // --- built-ins: shaped elements (shaped_builtins.cpp) ---
    KQValue taperedWire(const ArgList&, const Prototypes&);
    KQValue line(const ArgList&, const Prototypes&);
    KQValue wireCard(const ArgList&, const Prototypes&);
    KQValue arcCard(const ArgList&, const Prototypes&);
    KQValue helixCard(const ArgList&, const Prototypes&);
    KQValue patchCard(const ArgList&, const Prototypes&);
    KQValue rectangularPatchCard(const ArgList&, const Prototypes&);
    KQValue triangularPatchCard(const ArgList&, const Prototypes&);
    KQValue quadrilateralPatchCard(const ArgList&, const Prototypes&);
    KQValue multiplePatchCard(const ArgList&, const Prototypes&);
    // --- built-ins: raw cards (raw_card_builtins.cpp) ---
    KQValue gw(const ArgList&, const Prototypes&);
    KQValue gh(const ArgList&, const Prototypes&);
    KQValue gm(const ArgList&, const Prototypes&);
    KQValue ga(const ArgList&, const Prototypes&);
    KQValue gc(const ArgList&, const Prototypes&);
    KQValue gr(const ArgList&, const Prototypes&);
    KQValue gx(const ArgList&, const Prototypes&);
    KQValue gs(const ArgList&, const Prototypes&);
    KQValue sp(const ArgList&, const Prototypes&);
    KQValue sc(const ArgList&, const Prototypes&);
    KQValue sm(const ArgList&, const Prototypes&);
    KQValue ex(const ArgList&, const Prototypes&);
    KQValue ld(const ArgList&, const Prototypes&);
    KQValue nt(const ArgList&, const Prototypes&);
    KQValue tl(const ArgList&, const Prototypes&);
    // --- built-ins: mathematics (math_builtins.cpp) ---
    KQValue sin(const ArgList&, const Prototypes&);
    KQValue sind(const ArgList&, const Prototypes&);
    KQValue cos(const ArgList&, const Prototypes&);
    KQValue cosd(const ArgList&, const Prototypes&);
    KQValue tan(const ArgList&, const Prototypes&);
    KQValue tand(const ArgList&, const Prototypes&);
    KQValue asin(const ArgList&, const Prototypes&);
    KQValue asind(const ArgList&, const Prototypes&);
    KQValue acos(const ArgList&, const Prototypes&);
    KQValue acosd(const ArgList&, const Prototypes&);
    KQValue atan(const ArgList&, const Prototypes&);
    KQValue atand(const ArgList&, const Prototypes&);
    KQValue atan2(const ArgList&, const Prototypes&);
    KQValue atan2d(const ArgList&, const Prototypes&);
    KQValue sqrt(const ArgList&, const Prototypes&);
    KQValue exp(const ArgList&, const Prototypes&);
    KQValue log(const ArgList&, const Prototypes&);
    KQValue log10(const ArgList&, const Prototypes&);
    KQValue pow(const ArgList&, const Prototypes&);
    KQValue fabs(const ArgList&, const Prototypes&);
    KQValue abs(const ArgList&, const Prototypes&);
    KQValue sinh(const ArgList&, const Prototypes&);
    KQValue cosh(const ArgList&, const Prototypes&);
    KQValue tanh(const ArgList&, const Prototypes&);
    KQValue asinh(const ArgList&, const Prototypes&);
    KQValue acosh(const ArgList&, const Prototypes&);
    KQValue atanh(const ArgList&, const Prototypes&);
    // --- built-ins: printing and timing (print_builtins.cpp) ---
    KQValue print(const ArgList&, const Prototypes&);
    KQValue pause(const ArgList&, const Prototypes&);
    // --- built-ins: vectors, transforms, placed wires, random numbers (vector_builtins.cpp) ---
    KQValue vect(const ArgList&, const Prototypes&);
    KQValue identityTransform(const ArgList&, const Prototypes&);
    KQValue translateTransform(const ArgList&, const Prototypes&);
    KQValue rotateX(const ArgList&, const Prototypes&);
    KQValue rotateY(const ArgList&, const Prototypes&);
    KQValue rotateZ(const ArgList&, const Prototypes&);
    KQValue transformWithMatrix(const ArgList&, const Prototypes&);
    KQValue matrixElement(const ArgList&, const Prototypes&);
    KQValue translationElement(const ArgList&, const Prototypes&);
    KQValue wirev(const ArgList&, const Prototypes&);
    KQValue linev(const ArgList&, const Prototypes&);
    KQValue taperedWirev(const ArgList&, const Prototypes&);
    KQValue rand(const ArgList&, const Prototypes&);
    KQValue norm(const ArgList&, const Prototypes&);
    KQValue seed(const ArgList&, const Prototypes&);
    // --- built-ins: run control and results, control() only (result_builtins.cpp) ---
    KQValue runModel(const ArgList&, const Prototypes&);
    KQValue vswr(const ArgList&, const Prototypes&);
    KQValue feedpointImpedanceReal(const ArgList&, const Prototypes&);
    KQValue feedpointImpedanceImaginary(const ArgList&, const Prototypes&);
    KQValue feedpointVoltageReal(const ArgList&, const Prototypes&);
    KQValue feedpointVoltageImaginary(const ArgList&, const Prototypes&);
    KQValue feedpointCurrentReal(const ArgList&, const Prototypes&);
    KQValue feedpointCurrentImaginary(const ArgList&, const Prototypes&);
    // The feedpoint at index (from 0) of the last run, copied into this library, or null.
    const FeedpointInfo* currentFeedpointInfo(std::int64_t index);

    // The engine the run's deck is written for, latched once per model run.
    std::int64_t runEngine() const { return runEngine_; }
    void setRunEngine(std::int64_t engine) { runEngine_ = engine; }

    // --- built-ins: ground and solver options ---
    KQValue freeSpace(const ArgList&, const Prototypes&);
    KQValue poorGround(const ArgList&, const Prototypes&);
    KQValue averageGround(const ArgList&, const Prototypes&);
    KQValue goodGround(const ArgList&, const Prototypes&);
    KQValue perfectGround(const ArgList&, const Prototypes&);
    KQValue freshWater(const ArgList&, const Prototypes&);
    KQValue saltWater(const ArgList&, const Prototypes&);
    KQValue ground(const ArgList&, const Prototypes&);
    KQValue useSommerfeldGround(const ArgList&, const Prototypes&);
    KQValue useExtendedKernel(const ArgList&, const Prototypes&);
    KQValue useQIRRadials(const ArgList&, const Prototypes&);
    KQValue useQuadPrecision(const ArgList&, const Prototypes&);
    KQValue keepDataBetweenModelRuns(const ArgList&, const Prototypes&);
    // --- built-ins: frequencies, radial wires, pattern requests ---
    KQValue radials(const ArgList&, const Prototypes&);
    KQValue setFrequency(const ArgList&, const Prototypes&);
    KQValue addFrequency(const ArgList&, const Prototypes&);
    KQValue frequencySweep(const ArgList&, const Prototypes&);
    KQValue azimuthPlotForElevationAngle(const ArgList&, const Prototypes&);
    KQValue elevationPlotForAzimuthAngle(const ArgList&, const Prototypes&);
    KQValue setAzimuthPlotDistance(const ArgList&, const Prototypes&);
    KQValue setElevationPlotDistance(const ArgList&, const Prototypes&);
    KQValue setAzimuthPlotRotation(const ArgList&, const Prototypes&);
    // --- built-ins: the wire and its feeds ---
    KQValue wire(const ArgList&, const Prototypes&);
    KQValue voltageFeed(const ArgList&, const Prototypes&);
    KQValue currentFeed(const ArgList&, const Prototypes&);
    KQValue voltageFeedAtSegment(const ArgList&, const Prototypes&);
    KQValue currentFeedAtSegment(const ArgList&, const Prototypes&);
    KQValue currentFeedWithPhasor(const ArgList&, const Prototypes&);
    KQValue currentFeedWithPhasord(const ArgList&, const Prototypes&);
    KQValue incidentPlaneWave(const ArgList&, const Prototypes&);
    KQValue righthandPlaneWave(const ArgList&, const Prototypes&);
    KQValue lefthandPlaneWave(const ArgList&, const Prototypes&);
    // --- built-ins: loads, terminations and insulation (builtins_loads.cpp) ---
    KQValue impedanceLoad(const ArgList&, const Prototypes&);
    KQValue impedanceAtSegments(const ArgList&, const Prototypes&);
    KQValue conductivityLoad(const ArgList&, const Prototypes&);
    KQValue conductivityAtSegments(const ArgList&, const Prototypes&);
    KQValue lumpedSeriesLoad(const ArgList&, const Prototypes&);
    KQValue lumpedParallelLoad(const ArgList&, const Prototypes&);
    KQValue distributedSeriesLoad(const ArgList&, const Prototypes&);
    KQValue distributedParallelLoad(const ArgList&, const Prototypes&);
    KQValue lumpedRLoad(const ArgList&, const Prototypes&);
    KQValue lumpedLLoad(const ArgList&, const Prototypes&);
    KQValue lumpedCLoad(const ArgList&, const Prototypes&);
    KQValue seriesLoadAtSegments(const ArgList&, const Prototypes&);
    KQValue parallelLoadAtSegments(const ArgList&, const Prototypes&);
    KQValue impedanceTermination(const ArgList&, const Prototypes&);
    KQValue seriesRLCTermination(const ArgList&, const Prototypes&);
    KQValue parallelRLCTermination(const ArgList&, const Prototypes&);
    KQValue lumpedRTermination(const ArgList&, const Prototypes&);
    KQValue lumpedLTermination(const ArgList&, const Prototypes&);
    KQValue lumpedCTermination(const ArgList&, const Prototypes&);
    KQValue insulate(const ArgList&, const Prototypes&);
    KQValue yurkovInsulate(const ArgList&, const Prototypes&);
    KQValue cebikInsulate(const ArgList&, const Prototypes&);
    // --- built-ins: networks and transmission lines (builtins_networks.cpp) ---
    KQValue network(const ArgList&, const Prototypes&);
    KQValue networkAtSegments(const ArgList&, const Prototypes&);
    KQValue transmissionLine(const ArgList&, const Prototypes&);
    KQValue crossedTransmissionLine(const ArgList&, const Prototypes&);
    KQValue longTransmissionLine(const ArgList&, const Prototypes&);
    KQValue crossedLongTransmissionLine(const ArgList&, const Prototypes&);
    KQValue terminatedTransmissionLine(const ArgList&, const Prototypes&);
    KQValue crossedTerminatedTransmissionLine(const ArgList&, const Prototypes&);
    KQValue transmissionLineAtSegments(const ArgList&, const Prototypes&);
    // A line of impedance z0 between the centre segments of a and b, no length, no shunts.
    std::shared_ptr<KQNetwork> newTransmissionline(const std::shared_ptr<KQWire>& a,
                                                   const std::shared_ptr<KQWire>& b, double z0);
    // --- built-ins: coax and twin-lead cables (builtins_coax.cpp) ---
    KQValue coax(const ArgList&, const Prototypes&);
    KQValue crossedCoax(const ArgList&, const Prototypes&);
    KQValue terminatedCoax(const ArgList&, const Prototypes&);
    KQValue crossedTerminatedCoax(const ArgList&, const Prototypes&);
    KQValue coaxWithShield(const ArgList&, const Prototypes&);
    KQValue crossedCoaxWithShield(const ArgList&, const Prototypes&);
    KQValue terminatedCoaxWithShield(const ArgList&, const Prototypes&);
    KQValue crossedTerminatedCoaxWithShield(const ArgList&, const Prototypes&);
    KQValue twinlead(const ArgList&, const Prototypes&);
    KQValue terminatedTwinlead(const ArgList&, const Prototypes&);
    KQValue endFedCoax(const ArgList&, const Prototypes&);
    KQValue endFedTerminatedCoax(const ArgList&, const Prototypes&);
    KQValue coaxModel(const ArgList&, const Prototypes&);
    KQValue twinleadModel(const ArgList&, const Prototypes&);

  private:
    // False, with a run-time error, when n more frequencies would pass the bound.
    bool roomForFrequencies(const char* builtin, std::int64_t n) const;
    // A plot distance the RP card can carry; otherwise a run-time error naming the built-in.
    bool plotDistanceFits(const char* builtin, double d) const;
    void setGround(double dielectric, double conductivity, bool freeSpace, bool perfect);
    KQValue attachFeed(const ArgList& args, const char* callName, const KQExcitation& e,
                       std::int64_t segment);
    // The run host of the run's stack, when the run has one.
    std::shared_ptr<KQRunHost> runHost() const;

    std::int64_t tag_ = 0;
    std::weak_ptr<RuntimeStack> stack_;
    std::shared_ptr<QIRRadials> radialScreen_;
    std::vector<double> frequencyArray_;
    std::string modelName_ = "Kalvor";
    std::vector<double> azimuthPlots_;
    std::vector<double> elevationPlots_;
    std::vector<std::shared_ptr<KQRadials>> radials_;
    double dielectric_ = 20.0;
    double conductivity_ = 0.0303;
    bool isFreeSpace_ = false;
    bool isPerfectGround_ = false;
    bool isSommerfeld_ = false;
    bool hasFrequencyDependentNetwork_ = false;
    bool isUseExtendedKernel_ = false;
    float azimuthPlotDistance_ = 5000.0f;
    float azimuthPlotRotation_ = 0.0f;
    float elevationPlotDistance_ = 5000.0f;
    double farFieldDisplacement_ = 999.5;
    std::int64_t documentNumber_;
    std::int64_t runLoops_ = 0;
    std::int64_t runEngine_ = 0;  // ApplicationContext::kInProcessEngine
    FeedpointInfo feedpointInfo_;
    std::atomic<bool> useQuadPrecision_{false};
    std::atomic<bool> keepDataBetweenModelRuns_{false};
    GaussianNoise gaussianNoise_;
    UniformNoise uniformNoise_;
};

// Argument readers shared by every built-in: a missing entry reads as 0.
double argumentAsReal(const ArgList& args, std::size_t i);
std::int64_t argumentAsInteger(const ArgList& args, std::size_t i);
Coordinate argumentsAsCoordinate(const ArgList& args, std::size_t i);

}  // namespace kq
