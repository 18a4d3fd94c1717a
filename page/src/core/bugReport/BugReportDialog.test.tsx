import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BUG_REPORT_SERVICE_URL } from "../outsideServices";
import { BugReportDialog } from "./BugReportDialog";
import { DRAFT_KEY, submitHint, EMPTY_DRAFT } from "./draft";

const identity = { username: "ada" };

function Host(props: { fetchImpl: typeof fetch; appVersion?: string | null }) {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button onClick={() => setOpen(true)}>Open report</button>
      <BugReportDialog
        showReportBug={open}
        setShowReportBug={setOpen}
        identity={identity}
        appVersion={props.appVersion === undefined ? "4.12.0" : props.appVersion}
        fetchImpl={props.fetchImpl}
      />
    </>
  );
}

function answer(status: number, body: string) {
  return vi.fn(async (_url: RequestInfo | URL, _init?: RequestInit) => new Response(body, { status }));
}

const stored = () => JSON.parse(localStorage.getItem(DRAFT_KEY)!);
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const submitButton = () => screen.getByText(/Submit Report|Submitting\.\.\./) as HTMLButtonElement;

beforeEach(() => localStorage.clear());
afterEach(cleanup);

describe("submitHint", () => {
  const draft = { ...EMPTY_DRAFT, reporterName: "ada" };
  it.each([
    [{ title: "   ", reproduction: "1. open" }, "Enter a title first"],
    [{ title: "Crash" }, "Add a description, behaviour, or reproduction steps"],
    [{ title: "Crash", description: "  " }, "Add a description, behaviour, or reproduction steps"],
    [{ title: "Crash", reproduction: "1. open" }, null],
    [{ title: "Crash", behaviour: "it closes" }, null],
  ])("%o → %s", (fields, hint) => {
    expect(submitHint({ ...draft, ...fields })).toBe(hint);
  });
});

describe("BugReportDialog", () => {
  it("loads a draft of an older version with the other fields empty, and saves every change", async () => {
    localStorage.setItem(DRAFT_KEY, JSON.stringify({ title: "Old title" }));
    render(<Host fetchImpl={answer(200, "{}")} />);
    await waitFor(() => expect((screen.getByLabelText("Title") as HTMLInputElement).value).toBe("Old title"));
    expect((screen.getByLabelText("Your Name") as HTMLInputElement).value).toBe("ada");
    expect((screen.getByLabelText("Description") as HTMLTextAreaElement).value).toBe("");
    // The normalised draft is written back by an effect after the first paint.
    await waitFor(() => expect(stored()).toEqual({ ...EMPTY_DRAFT, title: "Old title", reporterName: "ada" }));
    type("Steps to Reproduce", "1. open");
    expect(stored().reproduction).toBe("1. open");
  });

  it("replaces a stored draft that is not JSON as soon as it has loaded", async () => {
    localStorage.setItem(DRAFT_KEY, "{not json");
    render(<Host fetchImpl={answer(200, "{}")} />);
    await waitFor(() => expect(stored()).toEqual({ ...EMPTY_DRAFT, reporterName: "ada" }));
  });

  it("keeps the texts across closing and opening", async () => {
    render(<Host fetchImpl={answer(200, "{}")} />);
    await waitFor(() => expect(screen.getByLabelText("Title")).toBeTruthy());
    type("Title", "Crash on start");
    fireEvent.click(screen.getByText("Cancel"));
    expect(screen.queryByLabelText("Title")).toBeNull();
    fireEvent.click(screen.getByText("Open report"));
    await waitFor(() => expect((screen.getByLabelText("Title") as HTMLInputElement).value).toBe("Crash on start"));
  });

  it("keeps the button disabled with a hint until the report can be sent", async () => {
    render(<Host fetchImpl={answer(200, "{}")} />);
    await waitFor(() => expect(stored().reporterName).toBe("ada"));
    type("Title", "   ");
    expect(submitButton().disabled).toBe(true);
    fireEvent.mouseEnter(submitButton().parentElement!);
    expect(screen.getByRole("tooltip").textContent).toBe("Enter a title first");
    type("Title", "Crash");
    expect(screen.getByRole("tooltip").textContent).toBe("Add a description, behaviour, or reproduction steps");
    type("Steps to Reproduce", "1. open");
    expect(submitButton().disabled).toBe(false);
    expect(screen.queryByRole("tooltip")).toBeNull();
  });

  it("posts the report, empties the draft and thanks the user", async () => {
    const fetchImpl = answer(200, JSON.stringify({ issueUrl: "https://issues.example/42" }));
    render(<Host fetchImpl={fetchImpl} />);
    await waitFor(() => expect(stored().reporterName).toBe("ada"));
    type("Title", "  Crash  ");
    type("Description", "It closes");
    fireEvent.click(submitButton());
    await screen.findByText("Thanks — your report was filed!");
    const [url, init] = fetchImpl.mock.calls[0];
    expect(url).toBe(`${BUG_REPORT_SERVICE_URL}/report-bug`);
    expect(init).toMatchObject({ method: "POST", headers: { "Content-Type": "application/json" } });
    expect(JSON.parse(init!.body as string)).toEqual({
      title: "  Crash  ",
      reporterName: "ada",
      description: "It closes",
      behaviour: "",
      reproduction: "",
      appVersion: "4.12.0",
      platform: "web",
    });
    expect(stored()).toEqual(EMPTY_DRAFT);
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    fireEvent.click(screen.getByText("View issue"));
    expect(open).toHaveBeenCalledWith("https://issues.example/42", "_blank", "noopener,noreferrer");
    fireEvent.click(screen.getByText("Done"));
    fireEvent.click(screen.getByText("Open report"));
    await waitFor(() => expect((screen.getByLabelText("Title") as HTMLInputElement).value).toBe(""));
    expect(screen.queryByText("Thanks — your report was filed!")).toBeNull();
  });

  it("never offers an issue address that is not a web address", async () => {
    render(<Host fetchImpl={answer(200, JSON.stringify({ issueUrl: "javascript:alert(1)" }))} />);
    await waitFor(() => expect(stored().reporterName).toBe("ada"));
    type("Title", "Crash");
    type("Behaviour", "closes");
    fireEvent.click(submitButton());
    await screen.findByText("Thanks — your report was filed!");
    expect(screen.queryByText("View issue")).toBeNull();
  });

  it.each([
    ["the service's error text", answer(500, JSON.stringify({ error: "GitHub is down" })), "GitHub is down"],
    ["the status for an HTML answer", answer(502, "<html>Bad gateway</html>"), "Request failed (502)"],
    [
      "the transport's message",
      vi.fn(async () => {
        throw new TypeError("Failed to fetch");
      }),
      "Failed to fetch",
    ],
    [
      "a fallback for a failure without a message",
      vi.fn(async () => {
        throw new Error("");
      }),
      "Failed to submit report",
    ],
  ])("shows %s and keeps the draft", async (_what, fetchImpl, message) => {
    render(<Host fetchImpl={fetchImpl as unknown as typeof fetch} />);
    await waitFor(() => expect(stored().reporterName).toBe("ada"));
    type("Title", "Crash");
    type("Description", "It closes");
    fireEvent.click(submitButton());
    expect((await screen.findByRole("alert")).textContent).toBe(message);
    expect(stored().title).toBe("Crash");
    expect(submitButton().disabled).toBe(false);
  });

  it("sends an empty version and shows a dash without one", async () => {
    const fetchImpl = answer(200, "{}");
    render(<Host fetchImpl={fetchImpl} appVersion={null} />);
    await waitFor(() => expect(stored().reporterName).toBe("ada"));
    expect(screen.getByTestId("bug-report-version").textContent).toBe("—");
    type("Title", "Crash");
    type("Description", "It closes");
    fireEvent.click(submitButton());
    await screen.findByText("Thanks — your report was filed!");
    expect(JSON.parse(fetchImpl.mock.calls[0][1]!.body as string).appVersion).toBe("");
  });

  it("is dismissed by dragging its handle down far enough", async () => {
    render(<Host fetchImpl={answer(200, "{}")} />);
    await waitFor(() => expect(stored().reporterName).toBe("ada"));
    const handle = screen.getByTestId("sheet-handle");
    fireEvent.pointerDown(handle, { clientY: 100 });
    fireEvent.pointerUp(handle, { clientY: 150 });
    expect(screen.getByRole("dialog")).toBeTruthy();
    fireEvent.pointerDown(handle, { clientY: 100 });
    fireEvent.pointerUp(handle, { clientY: 260 });
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
