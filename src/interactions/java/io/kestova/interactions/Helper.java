package io.kestova.interactions;

import io.kestova.frames.Frames;
import com.sun.jdi.Bootstrap;
import com.sun.jdi.VirtualMachine;
import java.io.BufferedReader;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStream;
import java.io.PrintStream;
import java.net.URI;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.ConcurrentModificationException;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import javax.tools.FileObject;
import javax.tools.ForwardingJavaFileManager;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileManager;
import javax.tools.JavaFileObject;
import javax.tools.SimpleJavaFileObject;
import javax.tools.ToolProvider;
import jdk.jshell.DeclarationSnippet;
import jdk.jshell.Diag;
import jdk.jshell.EvalException;
import jdk.jshell.ExpressionSnippet;
import jdk.jshell.JShell;
import jdk.jshell.JShellException;
import jdk.jshell.MethodSnippet;
import jdk.jshell.Snippet;
import jdk.jshell.SnippetEvent;
import jdk.jshell.SourceCodeAnalysis;
import jdk.jshell.TypeDeclSnippet;
import jdk.jshell.UnresolvedReferenceException;
import jdk.jshell.VarSnippet;

/**
 * Requests (workbench to helper), one frame each:
 *   reset CLASSPATH SOURCE...  a fresh engine on that class path, which takes
 *                          in the sources' snippets; answered by "ready"
 *   eval ID SOURCE         evaluate every snippet of SOURCE in order
 *   complete ID TEXT       what may follow TEXT, the input up to the caret
 *   input BYTES            bytes for the running snippet's System.in
 *   stop                   stop the running snippet, keeping the state
 * Replies and events (helper to workbench):
 *   ready | fatal MESSAGE | problem MESSAGE | source-failed FILE MESSAGE
 *   unfinished ID          SOURCE needs more lines: nothing was evaluated
 *   accepted ID, then events, then done ID
 *     value NAME VALUE | declared VERB KIND NAME NOTE | error MESSAGE LINE TEXT COLUMN
 *     exception CLASS MESSAGE TRACE | out BYTES | err BYTES | stopped
 *     ended CODE             the engine ended (System.exit); a new one follows with "ready"
 *   input-wanted           a snippet waits for a line
 *   completions ID PARTIAL CANDIDATE...
 */
final class Helper {
    // What a learner's first lines expect without an import (List, Map,
    // Scanner, Arrays); each further one costs the start a compile.
    private static final String[] DEFAULT_IMPORTS = {"java.util"};
    private final Frames.Writer out;
    private final BlockingQueue<Frames.Frame> requests = new LinkedBlockingQueue<>();
    private volatile JShell shell;   // written by the main thread
    private volatile Process agent;  // the engine's JVM; written by the main thread
    private volatile boolean engineGone; // the engine shut down; written by the engine's threads
    private volatile boolean stopAsked; // written by the reader, cleared by the main thread
    private volatile boolean evaluating; // an input's snippets are being evaluated; written by the main thread
    private String classPath = "";
    private List<String> sources = List.of();
    private boolean firstEngine = true; // main thread
    private int temps;               // the last $N given; main thread
    private int snippets;            // the last snippet number given; main thread
    private boolean starting;        // the default imports are being evaluated; main thread

    Helper(Frames.Writer out) {
        this.out = out;
    }

    void run() {
        // The engine's JVM goes with us, however we end short of SIGKILL
        // (which the workbench sends to our whole process group).
        Runtime.getRuntime().addShutdownHook(new Thread(() -> {
            Process p = agent;
            if (p != null)
                p.destroyForcibly();
        }));
        Thread reader = new Thread(this::readRequests, "requests");
        reader.setDaemon(true);
        reader.start();
        for (;;) {
            Frames.Frame request;
            try {
                request = requests.take();
            } catch (InterruptedException e) {
                return;
            }
            try {
                handle(request);
            } catch (RuntimeException e) {
                out.send("problem", "the engine failed: " + e);
                if (request.name().equals("eval"))
                    out.send("done", request.text(0));
            }
        }
    }

    private void readRequests() {
        try {
            for (;;) {
                Frames.Frame frame = Frames.read(System.in);
                if (frame == null)
                    break;
                switch (frame.name()) {
                    case "stop" -> stop();
                    case "input" -> {
                        if (frame.fields().size() == 1)
                            offerInput(frame.fields().get(0));
                    }
                    default -> requests.add(frame);
                }
            }
        } catch (IOException e) {
            out.send("problem", "a request could not be read: " + e.getMessage());
            System.exit(3);
        }
        // The workbench has closed our input: it has gone, or closed the pane.
        System.exit(0);
    }

    /** To the engine's JVM, whose System.in hands it to the snippets (see EngineInput). */
    private void offerInput(byte[] bytes) {
        toEngineInput(to -> EngineInput.writeChunk(to, bytes));
    }

    private interface InputWrite {
        void to(DataOutputStream engineInput) throws IOException;
    }

    private void toEngineInput(InputWrite write) {
        Process p = agent;
        if (p == null)
            return;
        try {
            // The reader's input and the stop's drop may come at once.
            synchronized (p) {
                write.to(new DataOutputStream(p.getOutputStream()));
            }
        } catch (IOException e) {
            // The engine ended meanwhile: nothing reads.
        }
    }

    /** The lines the engine's JVM prints on its own standard output, until it ends. */
    private void readNotices(Process p) {
        try (BufferedReader notices = new BufferedReader(new InputStreamReader(p.getInputStream(), StandardCharsets.UTF_8))) {
            for (String line; (line = notices.readLine()) != null;)
                if (line.equals(EngineInput.WANTED) && p == agent)
                    out.send("input-wanted");
        } catch (IOException e) {
            // The engine ended.
        }
    }

    private void stop() {
        stopAsked = true;
        // What the stopped snippet was given and did not read is not the next one's.
        toEngineInput(EngineInput::writeDrop);
        // The engine stops only code it runs: a stop that comes while the
        // snippet is still being compiled is asked again until it lands.
        Thread stopper = new Thread(() -> {
            while (stopAsked && evaluating) {
                JShell s = shell;
                if (s != null) {
                    try {
                        s.stop();
                    } catch (RuntimeException e) {
                        // The engine ended meanwhile: nothing runs.
                    }
                }
                try {
                    Thread.sleep(50);
                } catch (InterruptedException e) {
                    return;
                }
            }
        }, "stop");
        stopper.setDaemon(true);
        stopper.start();
    }

    private void handle(Frames.Frame request) {
        int want = switch (request.name()) {
            case "reset" -> 1;
            case "eval", "complete" -> 2;
            default -> -1;
        };
        if (want < 0) {
            out.send("problem", "an unknown request: " + request.name());
            return;
        }
        int given = request.fields().size();
        if (request.name().equals("reset") ? given < want : given != want) {
            out.send("problem", "the request " + request.name() + " needs " + want + " fields, not "
                    + request.fields().size());
            return;
        }
        switch (request.name()) {
            case "reset" -> {
                classPath = request.text(0);
                sources = new ArrayList<>();
                for (int i = 1; i < given; i++)
                    sources.add(request.text(i));
                startEngine();
            }
            case "eval" -> evaluate(request.text(0), request.text(1));
            default -> complete(request.text(0), request.text(1));
        }
    }

    private void startEngine() {
        closeEngine();
        temps = 0;
        snippets = 0;
        starting = true;
        if (firstEngine) {
            // The engine's JVM takes a while to start and connect; meanwhile
            // the compiler, which every snippet needs, loads and warms up.
            firstEngine = false;
            Thread warm = new Thread(Helper::warmCompiler, "warm-up");
            warm.setDaemon(true);
            warm.start();
        }
        Set<VirtualMachine> before = connectedVms();
        // Launched through JDI, so that the engine's JVM is our child and
        // its exit code can be read when a snippet calls System.exit.
        JShell s = JShell.builder()
                // Snippets read System.in from EngineInput.
                .in(InputStream.nullInputStream())
                .out(new PrintStream(Frames.stream((b, off, len) -> out.output("out", b, off, len)), true))
                .err(new PrintStream(Frames.stream((b, off, len) -> out.output("err", b, off, len)), true))
                // A machine under load may take longer than the 5 s the engine waits by default.
                .executionEngine("jdi:launch(true),timeout(30000)")
                .remoteVMOptions(engineInputOption())
                .tempVariableNameGenerator(() -> "$" + ++temps)
                // The user's snippets count from #1, as their traces name them.
                .idGenerator((snippet, index) -> starting ? "s" + index : Integer.toString(++snippets))
                .build();
        s.onShutdown(closed -> {
            if (closed == shell)
                engineGone = true;
        });
        for (VirtualMachine vm : connectedVms())
            if (!before.contains(vm) && vm.process() != null)
                agent = vm.process();
        shell = s;
        engineGone = false;
        if (agent != null) {
            Process p = agent;
            Thread notices = new Thread(() -> readNotices(p), "notices");
            notices.setDaemon(true);
            notices.start();
        }
        if (!classPath.isEmpty())
            s.addToClasspath(classPath);
        for (String name : DEFAULT_IMPORTS)
            s.eval("import " + name + ".*;");
        for (String source : sources)
            takeIn(s, source);
        starting = false;
        out.send("ready");
    }

    /**
     * The option that makes the engine's JVM give its snippets EngineInput
     * as System.in, or none when that cannot be (the snippets then read an
     * empty System.in, and the workbench is told).
     */
    private String[] engineInputOption() {
        // The engine's JVM is this one's java: without agents it would not start.
        if (ModuleLayer.boot().findModule("java.instrument").isEmpty()) {
            out.send("problem", "snippets cannot read System.in: this Java has no java.instrument module");
            return new String[0];
        }
        try {
            String jar = Path.of(EngineInput.class.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
            // The engine joins its JVM's options with blanks; its launcher takes quotes.
            return new String[] {"-javaagent:" + (jar.contains(" ") ? "\"" + jar + "\"" : jar)};
        } catch (URISyntaxException | RuntimeException e) {
            out.send("problem", "snippets cannot read System.in: " + e);
            return new String[0];
        }
    }

    /**
     * The JVMs JDI is connected to. Its list changes while an engine that
     * was closed disconnects, so a copy that met a change is made again.
     */
    private static Set<VirtualMachine> connectedVms() {
        for (;;) {
            try {
                return new HashSet<>(Bootstrap.virtualMachineManager().connectedVirtualMachines());
            } catch (ConcurrentModificationException e) {
                Thread.onSpinWait();
            }
        }
    }

    /** Evaluates a source file's declarations, saying what kept one out. */
    private void takeIn(JShell s, String file) {
        String rest;
        try {
            rest = Files.readString(Path.of(file));
        } catch (IOException | RuntimeException e) {
            out.send("source-failed", file, "it cannot be read (" + e.getMessage() + ")");
            return;
        }
        SourceCodeAnalysis analysis = s.sourceCodeAnalysis();
        while (!rest.isBlank()) {
            SourceCodeAnalysis.CompletionInfo info = analysis.analyzeCompletion(rest);
            String part = info.source();
            if (part == null || info.completeness() == SourceCodeAnalysis.Completeness.DEFINITELY_INCOMPLETE) {
                out.send("source-failed", file, "it ends inside a declaration");
                return;
            }
            for (SnippetEvent e : s.eval(part))
                if (e.causeSnippet() == null && e.status() == Snippet.Status.REJECTED) {
                    String message = s.diagnostics(e.snippet()).filter(Diag::isError).map(d -> d.getMessage(null))
                            .findFirst().orElse("rejected");
                    out.send("source-failed", file, message);
                }
            rest = info.remaining();
        }
    }

    /** Compiles a small class in memory and throws it away. */
    private static void warmCompiler() {
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        JavaFileObject source = new SimpleJavaFileObject(URI.create("string:///Warm.java"), JavaFileObject.Kind.SOURCE) {
            @Override
            public CharSequence getCharContent(boolean ignoreEncodingErrors) {
                return "class Warm { int f(java.util.List<String> a) { return a.size() + 1; } }";
            }
        };
        JavaFileManager discard = new ForwardingJavaFileManager<>(javac.getStandardFileManager(null, null, null)) {
            @Override
            public JavaFileObject getJavaFileForOutput(Location location, String className, JavaFileObject.Kind kind,
                    FileObject sibling) {
                return new SimpleJavaFileObject(URI.create("mem:///" + className + kind.extension), kind) {
                    @Override
                    public OutputStream openOutputStream() {
                        return OutputStream.nullOutputStream();
                    }
                };
            }
        };
        javac.getTask(null, discard, d -> {}, List.of("-proc:none"), null, List.of(source)).call();
    }

    private void closeEngine() {
        JShell s = shell;
        shell = null;
        if (s != null)
            s.close();
        Process p = agent;
        agent = null;
        if (p != null)
            p.destroyForcibly();
    }

    private boolean engineAlive() {
        Process p = agent;
        return !engineGone && (p == null || p.isAlive());
    }

    /** After the engine's JVM ended on its own: says how, and starts another. */
    private void engineEnded() {
        Process p = agent;
        String code = "?";
        try {
            if (p != null && p.waitFor(2, TimeUnit.SECONDS))
                code = Integer.toString(p.exitValue());
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        out.send("ended", code);
        startEngine();
    }

    private void evaluate(String id, String source) {
        if (shell == null)
            startEngine(); // the last start failed: it is tried again
        else if (!engineAlive())
            engineEnded();
        SourceCodeAnalysis analysis = shell.sourceCodeAnalysis();
        List<String> parts = new ArrayList<>();
        String rest = source;
        for (;;) {
            SourceCodeAnalysis.CompletionInfo info = analysis.analyzeCompletion(rest);
            SourceCodeAnalysis.Completeness c = info.completeness();
            if (c == SourceCodeAnalysis.Completeness.EMPTY)
                break;
            if (c == SourceCodeAnalysis.Completeness.DEFINITELY_INCOMPLETE
                    || c == SourceCodeAnalysis.Completeness.CONSIDERED_INCOMPLETE) {
                out.send("unfinished", id);
                return;
            }
            if (c == SourceCodeAnalysis.Completeness.UNKNOWN || info.source() == null) {
                parts.add(rest);
                break;
            }
            parts.add(info.source());
            rest = info.remaining();
        }
        out.send("accepted", id);
        stopAsked = false;
        evaluating = true;
        try {
            evaluateParts(parts);
        } finally {
            evaluating = false;
        }
        out.send("done", id);
    }

    private void evaluateParts(List<String> parts) {
        for (String part : parts) {
            if (stopAsked)
                break;
            List<SnippetEvent> events = shell.eval(part);
            if (!engineAlive()) {
                engineEnded();
                break;
            }
            if (stopAsked) {
                out.send("stopped");
                break;
            }
            report(events);
        }
    }

    private void report(List<SnippetEvent> events) {
        for (SnippetEvent e : events) {
            if (e.causeSnippet() != null)
                continue; // what a snippet did to earlier ones
            Snippet s = e.snippet();
            if (e.status() == Snippet.Status.REJECTED) {
                shell.diagnostics(s).filter(Diag::isError).forEach(d -> reportError(s, d));
                continue;
            }
            if (e.exception() != null) {
                reportException(e.exception());
                continue;
            }
            if (s instanceof VarSnippet v) {
                if (e.value() != null)
                    out.send("value", v.name(), e.value());
            } else if (s instanceof ExpressionSnippet x) {
                out.send("value", x.name(), e.value());
            } else if (s instanceof DeclarationSnippet d) {
                reportDeclaration(events, e, d);
            }
        }
    }

    private void reportDeclaration(List<SnippetEvent> events, SnippetEvent e, DeclarationSnippet d) {
        boolean replaces = events.stream().anyMatch(
                o -> o.causeSnippet() == d && o.status() == Snippet.Status.OVERWRITTEN);
        String kind;
        String name = d.name();
        if (d instanceof MethodSnippet m) {
            kind = "method";
            name += "(" + m.parameterTypes() + ")";
        } else if (d instanceof TypeDeclSnippet) {
            kind = switch (d.subKind()) {
                case INTERFACE_SUBKIND -> "interface";
                case ENUM_SUBKIND -> "enum";
                case ANNOTATION_TYPE_SUBKIND -> "annotation interface";
                case RECORD_SUBKIND -> "record";
                default -> "class";
            };
        } else {
            return;
        }
        String note = "";
        if (e.status() == Snippet.Status.RECOVERABLE_DEFINED) {
            List<String> missing = shell.unresolvedDependencies(d).toList();
            if (!missing.isEmpty())
                note = "however, it cannot be used until " + String.join(", ", missing) + " is declared";
        }
        out.send("declared", replaces ? "modified" : "created", kind, name, note);
    }

    private void reportError(Snippet s, Diag d) {
        String src = s.source();
        int at = (int) Math.max(0, Math.min(d.getPosition() < 0 ? 0 : d.getPosition(), src.length()));
        int lineStart = src.lastIndexOf('\n', at - 1) + 1;
        int lineEnd = src.indexOf('\n', at);
        if (lineEnd < 0)
            lineEnd = src.length();
        int line = (int) src.substring(0, lineStart).chars().filter(c -> c == '\n').count() + 1;
        String text = src.substring(lineStart, lineEnd);
        int column = src.codePointCount(lineStart, at);
        // The engine wraps a snippet in a class without a name worth showing.
        String message = d.getMessage(null).replaceAll("\n\\s*location: class\\s*$", "");
        out.send("error", message, line, text, column);
    }

    private void reportException(JShellException x) {
        if (x instanceof UnresolvedReferenceException u) {
            out.send("exception", "", "attempted to use " + u.getSnippet().kind().name().toLowerCase()
                    + " which cannot be used until it is declared fully", "");
            return;
        }
        String name = x instanceof EvalException ev ? ev.getExceptionClassName() : x.getClass().getName();
        StringBuilder trace = new StringBuilder();
        appendTrace(trace, x);
        for (Throwable cause = x.getCause(); cause != null; cause = cause.getCause()) {
            String causeName = cause instanceof EvalException ev ? ev.getExceptionClassName() : cause.getClass().getName();
            trace.append("Caused by: ").append(causeName);
            if (cause.getMessage() != null)
                trace.append(": ").append(cause.getMessage());
            trace.append('\n');
            appendTrace(trace, cause);
        }
        out.send("exception", name, x.getMessage() == null ? "" : x.getMessage(), trace.toString());
    }

    private static void appendTrace(StringBuilder trace, Throwable t) {
        for (StackTraceElement frame : t.getStackTrace()) {
            // The engine names a snippet's own code by the snippet ("#3") alone.
            String where = frame.getClassName().isEmpty() ? frame.getMethodName()
                    : frame.getClassName() + "." + frame.getMethodName();
            trace.append("\tat ").append(where).append(where.isEmpty() ? "(" : " (").append(frame.getFileName());
            if (frame.getLineNumber() >= 0)
                trace.append(':').append(frame.getLineNumber());
            trace.append(")\n");
        }
    }

    private void complete(String id, String text) {
        if (shell == null)
            startEngine();
        else if (!engineAlive())
            engineEnded();
        int[] anchor = new int[1];
        List<String> fields = new ArrayList<>();
        fields.add(id);
        List<SourceCodeAnalysis.Suggestion> found =
                shell.sourceCodeAnalysis().completionSuggestions(text, text.length(), anchor);
        fields.add(text.substring(Math.max(0, Math.min(anchor[0], text.length()))));
        for (SourceCodeAnalysis.Suggestion s : found)
            fields.add(s.continuation());
        out.send("completions", fields.toArray());
    }
}
