import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, test } from "vitest";
import { IdentityExportPanel } from "./IdentityExportPanel";
import { importIdentityFile } from "../keys/identityFile";
import { withoutPrivateKeys } from "../storage/identityRecord";
import { captureDownloads } from "../testing/download";
import { sampleIdentity } from "../testing/identities";

afterEach(cleanup);

const fields = () => [screen.getByPlaceholderText("Passphrase…"), screen.getByPlaceholderText("Confirm passphrase…")] as HTMLInputElement[];

function fill(first: string, second: string) {
  const [passphrase, confirm] = fields();
  fireEvent.change(passphrase, { target: { value: first } });
  fireEvent.change(confirm, { target: { value: second } });
}

const download = () => screen.getByText("Download") as HTMLButtonElement;

test("collapsed row, then the checks in order: match before length", () => {
  render(<IdentityExportPanel identity={sampleIdentity()} />);
  expect(screen.getByText("Identity file")).toBeTruthy();
  expect(screen.getByText("A passphrase-protected backup of your identity.")).toBeTruthy();
  fireEvent.click(screen.getByText("Export"));
  expect(download().disabled).toBe(true);

  fill("abc", "abd");
  fireEvent.click(download());
  expect(screen.getByRole("alert").textContent).toBe("Passphrases do not match");
  fill("abc", "abc");
  fireEvent.click(download());
  expect(screen.getByRole("alert").textContent).toBe("Passphrase must be at least 4 characters");

  fireEvent.click(screen.getByText("Cancel"));
  expect(screen.queryByPlaceholderText("Passphrase…")).toBeNull();
  fireEvent.click(screen.getByText("Export"));
  expect(fields().map((field) => field.value)).toEqual(["", ""]);
  expect(screen.queryByRole("alert")).toBeNull();
});

test("Enter in the second field downloads the file, which imports with the passphrase", async () => {
  const downloads = captureDownloads();
  render(<IdentityExportPanel identity={sampleIdentity()} />);
  fireEvent.click(screen.getByText("Export"));
  fill("abcd", "abcd");
  fireEvent.keyDown(fields()[1], { key: "Enter" });
  expect(screen.getByText("…")).toBeTruthy();
  await waitFor(() => expect(downloads).toHaveLength(1), { timeout: 5000 });
  expect(downloads[0]).toMatchObject({ name: "lumetta-identity-ana.json", type: "application/json" });
  const text = await downloads[0].text;
  expect(text).toContain('\n  "version": 1,');
  const imported = await importIdentityFile(JSON.parse(text), "abcd");
  expect(imported.servers).toEqual(sampleIdentity().servers);
  expect(screen.queryByPlaceholderText("Passphrase…")).toBeNull();
});

test("a failed export keeps the fields and shows why", async () => {
  render(<IdentityExportPanel identity={withoutPrivateKeys(sampleIdentity())} />);
  fireEvent.click(screen.getByText("Export"));
  fill("abcd", "abcd");
  await act(async () => fireEvent.click(download()));
  expect((await screen.findByRole("alert")).textContent).toBe("Identity export is not available in this context");
  expect(fields().map((field) => field.value)).toEqual(["abcd", "abcd"]);
  expect(download().disabled).toBe(false);
});
